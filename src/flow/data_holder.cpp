/*
 * Carries unlock progress between its owning component, a binary NRBF save and JSON, all driven by
 * the one field list registered below. One constructor pulls the fields from an owner by name,
 * copy_to pushes them back, and to_nrbf and from_nrbf write and read them in list order. A field
 * added to that list therefore needs a twin of the same name and type on the owner, and has to be
 * an int or a list of ints.
 */
#include "flow/data_holder.h"

#include "platform/core/assert.h"
#include "platform/core/registry.h"
#include "platform/data/nrbf.h"

#include <nlohmann/json.hpp>

namespace game
{
GW_RECORD(DataHolder)
{
    // This order is also the member order of the save, since shape(), to_nrbf and from_nrbf all
    // walk this list; moving a line changes the format.
    GW_FIELD(weaponUnlockData);
    GW_FIELD(flPowerUnlockData);
    GW_FIELD(flPowerUnlockIndicationData);
    GW_FIELD(weaponUnlockIndicationData);
    GW_FIELD(weaponUnlockNumber);
    GW_FIELD(flPowerUnlockNumber);
    GW_FIELD(rewardUnlockNumber);
}

namespace
{
using IntList = std::vector<int>;

bool is_list(const platform::FieldInfo& f)
{
    GW_ASSERT(f.type == &platform::field_type<IntList>() || f.type == &platform::field_type<int>(),
              "the save format holds only 32-bit integers and lists of them");
    return f.type == &platform::field_type<IntList>();
}

// The field of the record's name on the owner's type, which must hold the same type.
const platform::FieldInfo& owner_field(const platform::Component& owner,
                                       const platform::FieldInfo& f)
{
    const platform::FieldInfo* of = owner.type().field(f.name);
    GW_ASSERT(of && of->type == f.type, "the save record's owner has each of its fields");
    return *of;
}

void* owner_self(const platform::Component& owner)
{
    // The const is cast away to get a plain address: the constructor only reads through it, and
    // copy_to starts from a mutable owner.
    return owner.type().self(const_cast<platform::Component*>(&owner));
}
} // namespace

DataHolder::DataHolder(std::vector<int> weaponUnlockData, std::vector<int> flPowerUnlockData,
                       std::vector<int> flPowerUnlockIndicationData,
                       std::vector<int> weaponUnlockIndicationData, int weaponUnlockNumber,
                       int flPowerUnlockNumber, int rewardUnlockNumber)
    : weaponUnlockData(std::move(weaponUnlockData)),
      flPowerUnlockData(std::move(flPowerUnlockData)),
      flPowerUnlockIndicationData(std::move(flPowerUnlockIndicationData)),
      weaponUnlockIndicationData(std::move(weaponUnlockIndicationData)),
      weaponUnlockNumber(weaponUnlockNumber), flPowerUnlockNumber(flPowerUnlockNumber),
      rewardUnlockNumber(rewardUnlockNumber)
{
}

DataHolder::DataHolder(const platform::Component& owner)
{
    void* from = owner_self(owner);
    for (const platform::FieldInfo& f : record().fields)
        f.type->assign(f.address(this), owner_field(owner, f).address(from));
}

void DataHolder::copy_to(platform::Component& owner) const
{
    void* to = owner_self(owner);
    for (const platform::FieldInfo& f : record().fields)
        f.type->assign(owner_field(owner, f).address(to), f.address(const_cast<DataHolder*>(this)));
}

const platform::RecordInfo& DataHolder::record()
{
    // Saves are read and written before any world registers the flow room, and without one.
    GW_REGISTER(DataHolder);
    return platform::record_of<DataHolder>();
}

const platform::NrbfShape& DataHolder::shape()
{
    // Built on the first call and shared by later ones, so reading and writing use the same
    // layout.
    static const platform::NrbfShape shape = [] {
        platform::NrbfShape s{"DataHolder", {}};
        // Each member is a name and a list flag: weaponUnlockData goes in as true,
        // weaponUnlockNumber as false.
        for (const platform::FieldInfo& f : record().fields)
            s.members.push_back({f.name, is_list(f)});
        return s;
    }();
    return shape;
}

std::string DataHolder::to_nrbf(std::string_view library_name) const
{
    std::vector<platform::NrbfValue> values;
    for (const platform::FieldInfo& f : record().fields)
    {
        const void* v = f.address(const_cast<DataHolder*>(this));
        // The flag that shaped the member also picks the cast, so each value has the kind shape()
        // declares for its position.
        if (is_list(f))
            values.emplace_back(*static_cast<const IntList*>(v));
        else
            values.emplace_back(*static_cast<const int*>(v));
    }
    return platform::nrbf_write(shape(), values, library_name);
}

bool DataHolder::from_nrbf(std::string_view bytes, DataHolder& out, std::string& error)
{
    std::vector<platform::NrbfValue> values;
    if (!platform::nrbf_read(bytes, shape(), values, error))
        return false;
    // Fields are filled in a local holder and moved to out at the end, so a failed read leaves the
    // caller's data as it was.
    DataHolder read;
    const std::vector<platform::FieldInfo>& fields = record().fields;
    for (size_t i = 0; i < fields.size(); ++i)
    {
        void* v = fields[i].address(&read);
        // values[i] belongs to fields[i] because shape() was built from the same list; std::get
        // throws if the value holds the other kind.
        if (is_list(fields[i]))
            *static_cast<IntList*>(v) = std::get<IntList>(std::move(values[i]));
        else
            *static_cast<int*>(v) = std::get<int>(values[i]);
    }
    out = std::move(read);
    return true;
}

nlohmann::json DataHolder::to_json() const
{
    nlohmann::json j;
    platform::dump_record(this, record(), j);
    return j;
}
} // namespace game

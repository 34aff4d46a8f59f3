// The save-file peer: the real .NET binary formatter reading and writing DataHolder.
//   read FILE            prints the seven fields, one "name=value" line each (lists comma-separated)
//   write FILE FIELDS      FIELDS is the seven fields separated by ';' (lists comma-separated); lists
//                        are built from arrays, so their capacity equals their size
//   write-grown FILE FIELDS  the same, with lists grown by Add, so _items is longer than _size
using System;
using System.Collections.Generic;
using System.IO;
using System.Linq;
using System.Runtime.Serialization.Formatters.Binary;

[Serializable]
public class DataHolder
{
    public List<int> weaponUnlockData;
    public List<int> flPowerUnlockData;
    public List<int> flPowerUnlockIndicationData;
    public List<int> weaponUnlockIndicationData;
    public int weaponUnlockNumber;
    public int flPowerUnlockNumber;
    public int rewardUnlockNumber;
}

public static class SavePeer
{
    static List<int> List(string text, bool grown)
    {
        int[] items = text.Length == 0 ? new int[0] : text.Split(',').Select(int.Parse).ToArray();
        if (!grown)
            return new List<int>(items);
        var list = new List<int>();
        foreach (int item in items)
            list.Add(item);
        return list;
    }

    static string Text(List<int> list)
    {
        return list == null ? "null" : string.Join(",", list);
    }

    public static int Main(string[] args)
    {
        if (args.Length == 2 && args[0] == "read")
        {
            object obj;
            using (var f = File.OpenRead(args[1]))
                obj = new BinaryFormatter().Deserialize(f);
            var d = obj as DataHolder;
            if (d == null)
            {
                Console.WriteLine("type=" + obj.GetType().FullName);
                return 1;
            }
            Console.WriteLine("weaponUnlockData=" + Text(d.weaponUnlockData));
            Console.WriteLine("flPowerUnlockData=" + Text(d.flPowerUnlockData));
            Console.WriteLine("flPowerUnlockIndicationData=" + Text(d.flPowerUnlockIndicationData));
            Console.WriteLine("weaponUnlockIndicationData=" + Text(d.weaponUnlockIndicationData));
            Console.WriteLine("weaponUnlockNumber=" + d.weaponUnlockNumber);
            Console.WriteLine("flPowerUnlockNumber=" + d.flPowerUnlockNumber);
            Console.WriteLine("rewardUnlockNumber=" + d.rewardUnlockNumber);
            return 0;
        }
        if (args.Length == 3 && (args[0] == "write" || args[0] == "write-grown"))
        {
            bool grown = args[0] == "write-grown";
            string[] f = args[2].Split(';');
            var d = new DataHolder();
            d.weaponUnlockData = List(f[0], grown);
            d.flPowerUnlockData = List(f[1], grown);
            d.flPowerUnlockIndicationData = List(f[2], grown);
            d.weaponUnlockIndicationData = List(f[3], grown);
            d.weaponUnlockNumber = int.Parse(f[4]);
            d.flPowerUnlockNumber = int.Parse(f[5]);
            d.rewardUnlockNumber = int.Parse(f[6]);
            using (var file = File.Create(args[1]))
                new BinaryFormatter().Serialize(file, d);
            return 0;
        }
        Console.Error.WriteLine("usage: read FILE | write FILE FIELDS | write-grown FILE FIELDS");
        return 2;
    }
}

// These tests build no world.
void register_tested_types() {}

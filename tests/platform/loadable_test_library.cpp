// A library for the loadable-library test to load.
extern "C" int zintrel_loadable_test_answer();
extern "C" int zintrel_loadable_test_answer() { return 42; }

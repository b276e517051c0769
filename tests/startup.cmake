# Tests of the startup area; add test sources to ABACOR_UNIT_TEST_SOURCES.

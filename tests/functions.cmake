# Tests of the functions area; add test sources to ABACOR_UNIT_TEST_SOURCES.

# Tests of the x11 area; add test sources to ABACOR_UNIT_TEST_SOURCES.

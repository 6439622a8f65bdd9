#include "sampletickets.h"

// The tickets print nothing yet: their rows are in the catalogue and run these.
void testStandardMode58mmSampleTicket1(void*) {}
void testStandardMode80mmSampleTicket1(void*) {}
void testPageMode58mmSampleTicket1(void*) {}
void testPageMode80mmSampleTicket1(void*) {}
void testLabelMode55mmx30mmSampleTicket1(void*) {}
void testLabelMode76mmx50mmSampleTicket1(void*) {}

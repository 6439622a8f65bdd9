// The sample tickets of the "PrintTicket" category: whole receipts and labels in standard,
// page and label mode, each a catalogue test taking the printer handle.
#ifndef BRINDLE_SAMPLETICKETS_H
#define BRINDLE_SAMPLETICKETS_H

void testStandardMode58mmSampleTicket1(void* printer);
void testStandardMode80mmSampleTicket1(void* printer);
void testPageMode58mmSampleTicket1(void* printer);
void testPageMode80mmSampleTicket1(void* printer);
void testLabelMode55mmx30mmSampleTicket1(void* printer);
void testLabelMode76mmx50mmSampleTicket1(void* printer);

#endif

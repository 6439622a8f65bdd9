// The BarcodeLabel tab's limit on the job it sends.
#ifndef BRINDLE_LABELTAB_H
#define BRINDLE_LABELTAB_H

// A row of labels across the paper holds a few dozen barcodes at most, so a real job is a
// few kilobytes, plus its content once (the line edit takes at most 32767 characters).
// 4 MiB is far above any of them and is still built and sent at once; a larger job comes
// from a mistyped count, and the largest counts would not even fit in memory. Such a job is
// refused before it is built.
constexpr long long kMaxLabelJobBytes = 4LL * 1024 * 1024;

#endif

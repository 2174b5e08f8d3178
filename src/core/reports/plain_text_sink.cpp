#include "core/reports/report_sink.h"

void PlainTextSink::LineEnd() {
    line_ += '\n';
    out_ << line_;
    line_.clear();
}

void PlainTextSink::EndReport() {
    // A report that stops in the middle of a line still shows that line.
    if (!line_.empty()) LineEnd();
    out_.flush();
}

#include <string>

#include "SimReport.h"

// sim merge reads reports from other machines: a report that parses is merged, checked as a whole run,
// offered again (a repeated shard) and written back, the paths a hostile shard reaches.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    SimReport report, all;
    std::string error;
    if (!report.fromJson(std::string(reinterpret_cast<const char*>(data), size), error)) return 0;
    if (all.merge(report, error)) all.whole(error);
    all.merge(report, error);
    (void)all.toJson();
    return 0;
}

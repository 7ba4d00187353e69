// Fuzzes the snapshot decoder and the newest-snapshot choice over datagrams.
#include "fuzz/round_trip.h"
#include "model/datagrams.h"

using namespace morva;

extern "C" int LLVMFuzzerTestOneInput(const u8* data, std::size_t size)
{
    // The run receives into a buffer of this size; longer datagrams arrive cut.
    size = std::min(size, MAX_SNAPSHOT_DATAGRAM_BYTES);
    std::span<const u8> datagram(data, size);
    check_decode_round_trip<WorldSnapshot>(datagram);

    SnapshotDrain drain;
    auto line = drain.offer(datagram);
    if (line.has_value() == drain.has_snapshot())
        __builtin_trap();
    return 0;
}

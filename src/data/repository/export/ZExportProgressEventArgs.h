#pragma once

namespace ZData {

// One progress report of an export, passed by reference so that a handler
// can cancel. Stage 0 the export as a whole, 1 a forwarded report of one
// export bundle, 2 writing the rows. Kind 0 range and 1 begin (Value the
// number of steps), 2 advance (Value the steps done), 3 end (Value 0); for
// stage 1 the bundle's own kind and value.
struct ZExportProgressEventArgs {
    int Stage = 0;
    int Kind = 0;
    int Value = 0;
    bool Cancel = false;
};

}  // namespace ZData

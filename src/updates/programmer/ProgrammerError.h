#pragma once

// Why a firmware write failed; shared by every write operation.
enum ProgrammerError {
    ProgrammerNoError = 0,
    ProgrammerNoLink = 2,
    // No image, or its length outside the operation's limits (too short for
    // its stamped words included).
    ProgrammerBadImage = 3,
    ProgrammerLoadFailed = 4,
    ProgrammerNotBlank = 5,
    ProgrammerVerifyFailed = 6,
    ProgrammerCommandFailed = 7,
    ProgrammerTimedOut = 8,
    ProgrammerConfigClearFailed = 9,
    ProgrammerReadFailed = 10,
    ProgrammerWriteFailed = 11,
    ProgrammerStagedReadFailed = 13,
    ProgrammerStagedWriteFailed = 14,
    ProgrammerNoBuffer = 15,
};

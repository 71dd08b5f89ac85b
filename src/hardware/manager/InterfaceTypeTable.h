/*
 * This table, fixed at compile time, gives an interface type code the tag under which its display
 * name is stored. A user searches the rows for a code and then looks the tag up in the strings
 * files, so no displayed text lives here. The rows rise by code, but the codes have gaps, so a
 * code is not an index into the array.
 */
#pragma once

#include <array>

// The display-name table of the interface types: each row pairs an interface
// type code with the tag of its name in the [InterfaceStrings] section of the
// strings files. Code 0 is "no interface". Two tags name two codes each
// (25 and 26, 1038 and 1076): the models differ only inside.
struct InterfaceTypeRow {
    // Unique in the table, unlike the tag: going from a code to a tag is unambiguous, while
    // "IfaceWired25" leads back to both 25 and 26.
    int code;
    // Points to a string literal, which lives as long as the program; nobody frees it.
    const char* tag;
};

// The size has to follow the rows: one row too many does not compile, while one too few leaves a
// trailing row with code 0 and a null tag. Codes 14, 15, 23, 1054 and 1061, for example, have no
// row, so a search must cope with finding nothing.
inline constexpr std::array<InterfaceTypeRow, 81> InterfaceTypeTable = {{
    {0, "IfaceNone"}, {1, "IfaceDigitalHub"}, {2, "IfaceWired02"}, {3, "IfaceWired03"}, {4, "IfaceWired04"},
    {5, "IfaceWired05"}, {6, "IfaceWired06"}, {7, "IfaceWired07"}, {8, "IfaceWired08"}, {9, "IfaceSerialKv710"},
    {10, "IfaceSerialKv300"}, {11, "IfaceWired11"}, {12, "IfaceSpectrometer"}, {13, "IfaceWired13"},
    {16, "IfaceWired16"}, {17, "IfaceWired17"}, {18, "IfaceFtdiBridge"}, {19, "IfaceWired19"},
    {20, "IfaceWired20"}, {21, "IfaceWired21"}, {22, "IfaceWired22"}, {24, "IfaceWired24"}, {25, "IfaceWired25"},
    {26, "IfaceWired25"}, {27, "IfaceWired27"}, {28, "IfaceWired28"}, {29, "IfaceCh340Bridge"},
    {1024, "IfaceWireless1024"}, {1025, "IfaceWireless1025"}, {1026, "IfaceWireless1026"},
    {1027, "IfaceWireless1027"}, {1028, "IfaceWireless1028"}, {1029, "IfaceWirelessCart"},
    {1030, "IfaceWireless1030"}, {1031, "IfaceWireless1031"}, {1032, "IfaceWireless1032"},
    {1033, "IfaceWireless1033"}, {1034, "IfaceWireless1034"}, {1035, "IfaceWireless1035"},
    {1036, "IfaceWireless1036"}, {1037, "IfaceWireless1037"}, {1038, "IfaceWireless1038"},
    {1039, "IfaceWireless1039"}, {1040, "IfaceWireless1040"}, {1041, "IfaceWireless1041"},
    {1042, "IfaceWireless1042"}, {1043, "IfaceWireless1043"}, {1044, "IfaceWireless1044"},
    {1045, "IfaceWireless1045"}, {1046, "IfaceWireless1046"}, {1047, "IfaceWireless1047"},
    {1048, "IfaceWireless1048"}, {1049, "IfaceWireless1049"}, {1050, "IfaceWireless1050"},
    {1051, "IfaceWireless1051"}, {1052, "IfaceWireless1052"}, {1053, "IfaceWireless1053"},
    {1055, "IfaceWireless1055"}, {1056, "IfaceWireless1056"}, {1057, "IfaceWireless1057"},
    {1058, "IfaceWireless1058"}, {1059, "IfaceWireless1059"}, {1060, "IfaceWireless1060"},
    {1062, "IfaceWireless1062"}, {1063, "IfaceWireless1063"}, {1064, "IfaceWireless1064"},
    {1065, "IfaceWireless1065"}, {1066, "IfaceWireless1066"}, {1067, "IfaceWireless1067"},
    {1068, "IfaceWireless1068"}, {1069, "IfaceWireless1069"}, {1070, "IfaceWireless1070"},
    {1071, "IfaceWireless1071"}, {1072, "IfaceWireless1072"}, {1073, "IfaceWireless1073"},
    {1074, "IfaceWireless1074"}, {1075, "IfaceWireless1075"}, {1076, "IfaceWireless1038"},
    {1077, "IfaceWireless1077"}, {1078, "IfaceWireless1078"}, {1079, "IfaceWireless1079"},
}};

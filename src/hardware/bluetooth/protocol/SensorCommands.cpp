#include "hardware/bluetooth/protocol/SensorCommands.h"

#include <array>

namespace {

constexpr const char* UnknownCommandName = "???";

// Indexed by code; null where a code has no name.
constexpr std::array<const char*, 89> CommandNames = {
    "NOP                   ", "SET_SAMPLE_PERIOD     ", "SET_SAMPLE_SIZE       ", "WRITE_DEVICE_NAME     ",
    "READ_DEVICE_NAME      ", "READ_ONE_SAMPLE       ", "START_SAMPLING        ", "STOP_SAMPLING         ",
    "REQUEST_SENSOR_ID     ", "START_BURST_XFER      ", "WRITE_BURST_DATA      ", "BURST_DATA_DONE       ",
    "RESEND_BURST_DATA     ", "ERASE_FLASH           ", "XFER_BURST_RAM        ", "XFER_QDR_SPI_DATA     ",
    "DO_FIRMWARE_UPGRADE   ", "DISCONNECT            ", "POWER_OFF             ", "IS_SPI_SENSOR_DETECTED",
    "SET_LEDS              ", "GET_FIRMWARE_VERSION  ", "TEST_WATCHDOG         ", "SET_IDLE_TIMEOUTS     ",
    "REQUEST_BATTERY_INFO  ", "LOG_START             ", nullptr,                  nullptr,
    nullptr,                  nullptr,                  nullptr,                  nullptr,
    "LOG_STOP              ", "LOG_DELETE            ", "LOG_STATUS            ", "SYNC                  ",
    "WRITE_NVR             ", "READ_NVR              ", "DELETE_NVR            ", "GET_USB_BLE_INFO      ",
    "SET_RANGE             ", "SET_TRIGGER_MODE      ", "XFER_ACCESSORY_CMD    ", "SET_ACCESSORY_PORT    ",
    "LOAD_FLASH_CAL_DATA   ", "ENABLE_RAW_DATA       ", "START_SYNC_SCAN       ", "STOP_SYNC_SCAN        ",
    "SEND_SYNC_EVTS        ", "SEND_SYNC_ADVERT      ", "READ_SYS_TSTAMP       ", "READ_SYNC_TSTAMPS0    ",
    "READ_SYNC_TSTAMPS1    ", "RW_CO2_RAW_CMD        ", "LIGHT_SOURCE_CMD      ", "CUSTOM_CMD            ",
    "LOCAL_CAL_CMD         ", "GPS_CMD               ", "SET_COMPRESSION       ", "LOCATE                ",
    "LOG_ERASE_MEM         ", "EXECUTE_GLYPHET       ", "READ_GLYPHET_STATUS   ", "XFER_EXT_ACCESSORY_CMD",
    "ACK_EVENT             ", "GET_FW_GENERATION     ", "UNLOCK_UPGRADE        ", nullptr,
    nullptr,                  nullptr,                  nullptr,                  nullptr,
    "PROBE_MAX_PACKET_SIZE",  "SET_MAX_PACKET_SIZE",    nullptr,                  nullptr,
    nullptr,                  nullptr,                  nullptr,                  nullptr,
    nullptr,                  "BLE_USB_SETUP_CMD",      "BLE_USB_OUT_CMD",        "BLE_USB_IN_CMD",
    "BLE_USB_STATUS_CMD",     "BLE_USB_RESEND_CMD",     "DISPLAY_CMD",            "SEND_JTAG_BIT",
    "SEND_JTAG_BITS",
};

}  // namespace

const char* GetCommandName(int code)
{
    if (code < 0 || code >= int(CommandNames.size()) || CommandNames[size_t(code)] == nullptr)
        return UnknownCommandName;
    return CommandNames[size_t(code)];
}

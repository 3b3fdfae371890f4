#pragma once

#include <cstdint>

#include "drive/atapi_device.h"

// Block and multimedia commands (SBC/MMC) as optical drives implement them. Each returns the
// executor's result; answers land at the start of DataIn, parameter data comes from DataOut.
namespace dorvex {

// FORMAT UNIT (04h). byte 1: 0x11 (format data, code 1), 0x19 with cmplist; 5: control.
// Out, parameter length (the format list is built in DataOut).
bool FormatUnit(AtapiDevice& dev, uint8_t cmplist, uint8_t control, uint16_t parameterLength);

// START STOP UNIT (1Bh). No data.
struct StartStopRequest {
  uint8_t immed = 0;           // byte 1
  uint8_t powerCondition = 0;  // byte 4 bits 7-4
  uint8_t loej = 0;            // byte 4 bit 1: load or eject the disc
  uint8_t start = 0;           // byte 4 bit 0: spin up (with loej: load)
};
bool StartStopUnit(AtapiDevice& dev, const StartStopRequest& request);

// READ FORMAT CAPACITIES (23h). bytes 7-8: allocation; 9: control. In.
bool ReadFormatCapacities(AtapiDevice& dev, uint16_t allocation, uint8_t control);

// READ CAPACITY (25h). No fields. In, 8 bytes: last LBA (0-3), block length (4-7).
bool ReadCapacity(AtapiDevice& dev);

// READ(10) (28h). byte 1: fua<<3; 2-5: lba; 7-8: blocks; 9: control. In, blocks x 2048;
// DataIn grows first when shorter.
bool Read10(AtapiDevice& dev, uint8_t fua, uint32_t lba, uint16_t blocks, uint8_t control);

// WRITE(10) (2Ah). Out, blocks x block size from DataOut; DataOut grows first when shorter.
// False without a command when the length does not fit 32 bits.
struct WriteRequest {
  uint8_t fua = 0;         // byte 1 bit 3: force unit access
  uint32_t lba = 0;        // bytes 2-5
  uint16_t blocks = 0;     // bytes 7-8
  uint32_t blockSize = 0;  // bytes per block sent (the command does not carry it)
  uint8_t control = 0;     // byte 9
};
bool Write10(AtapiDevice& dev, const WriteRequest& request);

// SEEK(10) (2Bh). bytes 2-5: lba; 9: control. No data.
bool Seek10(AtapiDevice& dev, uint32_t lba, uint8_t control);

// SYNCHRONIZE CACHE (35h). byte 1: immed<<1; 2-5: lba; 7-8: blocks; 9: control. No data.
bool SynchronizeCache(AtapiDevice& dev, uint8_t immed, uint32_t lba, uint16_t blocks,
                      uint8_t control);

// READ TOC/PMA/ATIP (43h). In, allocation.
struct TocRequest {
  uint8_t msf = 0;          // byte 1 bit 1: addresses as minute:second:frame
  uint8_t format = 0;       // byte 2 bits 3-0 (see the kToc... formats)
  uint8_t track = 0;        // byte 6: track or session number
  uint16_t allocation = 0;  // bytes 7-8
  uint8_t control = 0;      // byte 9
};
inline constexpr uint8_t kTocFormatToc = 0;
inline constexpr uint8_t kTocFormatFullToc = 2;
inline constexpr uint8_t kTocFormatAtip = 4;
bool ReadTocPmaAtip(AtapiDevice& dev, const TocRequest& request);

// GET CONFIGURATION (46h). In, allocation.
struct ConfigurationRequest {
  uint8_t rt = 0;             // byte 1 bits 1-0: 0 all, 1 current, 2 the start feature only
  uint16_t startFeature = 0;  // bytes 2-3
  uint16_t allocation = 0;    // bytes 7-8
  uint8_t control = 0;        // byte 9
};
bool GetConfiguration(AtapiDevice& dev, const ConfigurationRequest& request);

// GET EVENT STATUS NOTIFICATION (4Ah). byte 1: polled; 4: class request; 7-8: allocation;
// 9: control. In.
bool GetEventStatus(AtapiDevice& dev, uint8_t polled, uint8_t classRequest, uint16_t allocation,
                    uint8_t control);

// READ DISC INFORMATION (51h). bytes 7-8: allocation; 9: control. In.
bool ReadDiscInformation(AtapiDevice& dev, uint16_t allocation, uint8_t control);

// READ TRACK INFORMATION (52h). In, allocation.
struct TrackInfoRequest {
  uint8_t addressType = 0;  // byte 1 bits 1-0: 0 LBA, 1 track, 2 session
  uint32_t number = 0;      // bytes 2-5: the LBA, track or session number
  uint16_t allocation = 0;  // bytes 7-8
  uint8_t control = 0;      // byte 9
};
inline constexpr uint8_t kTrackByNumber = 1;
bool ReadTrackInformation(AtapiDevice& dev, const TrackInfoRequest& request);

// CLOSE TRACK/SESSION (5Bh). No data.
struct CloseRequest {
  uint8_t immed = 0;         // byte 1
  uint8_t track = 0;         // byte 2 bit 0: close the track `trackNumber`
  uint8_t session = 0;       // byte 2 bit 1: close the session
  uint16_t trackNumber = 0;  // bytes 4-5
  uint8_t control = 0;       // byte 9
};
bool CloseTrackSession(AtapiDevice& dev, const CloseRequest& request);

// SEND KEY (A3h). Out, parameter length.
struct SendKeyRequest {
  uint8_t keyClass = 0;          // byte 7
  uint16_t parameterLength = 0;  // bytes 8-9
  uint8_t agid = 0;              // byte 10 bits 7-6
  uint8_t keyFormat = 0;         // byte 10 bits 5-0
  uint8_t control = 0;           // byte 11
};
bool SendKey(AtapiDevice& dev, const SendKeyRequest& request);

// REPORT KEY (A4h). In, allocation.
struct ReportKeyRequest {
  uint32_t lba = 0;         // bytes 2-5
  uint8_t keyClass = 0;     // byte 7
  uint16_t allocation = 0;  // bytes 8-9
  uint8_t agid = 0;         // byte 10 bits 7-6
  uint8_t keyFormat = 0;    // byte 10 bits 5-0
  uint8_t control = 0;      // byte 11
};
bool ReportKey(AtapiDevice& dev, const ReportKeyRequest& request);

// GET PERFORMANCE (ACh). In, `length` bytes.
struct PerformanceRequest {
  uint8_t dataType = 0;         // byte 1 bits 4-0
  uint32_t lba = 0;             // bytes 2-5
  uint16_t maxDescriptors = 0;  // bytes 8-9
  uint8_t type = 0;             // byte 10
  uint8_t control = 0;          // byte 11
  uint32_t length = 0;          // bytes asked for (the command has no allocation field)
};
bool GetPerformance(AtapiDevice& dev, const PerformanceRequest& request);

// READ DVD STRUCTURE (ADh). In, allocation.
struct DvdStructureRequest {
  uint32_t address = 0;     // bytes 2-5
  uint8_t layer = 0;        // byte 6
  uint8_t format = 0;       // byte 7 (see the kDvdFormat... formats)
  uint16_t allocation = 0;  // bytes 8-9
  uint8_t agid = 0;         // byte 10 bits 7-6
  uint8_t control = 0;      // byte 11
};
inline constexpr uint8_t kDvdFormatPhysical = 0x00;
inline constexpr uint8_t kDvdFormatCopyright = 0x01;
bool ReadDvdStructure(AtapiDevice& dev, const DvdStructureRequest& request);

// SET CD SPEED (BBh). byte 1: rotation control & 3; 2-3: read speed; 4-5: write speed (kB/s);
// 11: control. No data.
bool SetCdSpeed(AtapiDevice& dev, uint8_t rotationControl, uint16_t readSpeed, uint16_t writeSpeed,
                uint8_t control);

// Bytes per block that READ CD transfers for a sector type (0 any, 1 CD-DA, 2 Mode 1,
// 3 Mode 2 formless, 4 Mode 2 form 1, 5 Mode 2 form 2), a field selection (byte 9 without
// the error bits: sync 0x80, header codes 0x20/0x40/0x60, user data 0x10, EDC/ECC 0x08)
// and an error field (0 none, 1 C2 pointers +294, 2 pointers and block error byte +296).
// -1 for a combination the command does not allow; 0 for other sector types.
int32_t ReadCdSectorSize(uint8_t sectorType, uint8_t fieldSelection, uint8_t errorField);

// READ CD (BEh). In, blocks x (ReadCdSectorSize + sub-channel bytes); DataIn grows first
// when shorter. False without a command for a combination the drive cannot transfer.
struct ReadCdRequest {
  uint8_t sectorType = 0;   // byte 1 bits 4-2
  uint32_t lba = 0;         // bytes 2-5
  uint32_t blocks = 0;      // bytes 6-8 (24-bit)
  uint8_t sync = 0;         // byte 9 bit 7
  uint8_t headerCodes = 0;  // byte 9 bits 6-5
  uint8_t userData = 0;     // byte 9 bit 4
  uint8_t edcEcc = 0;       // byte 9 bit 3
  uint8_t errorField = 0;   // byte 9 bits 2-1
  uint8_t subChannel = 0;   // byte 10 bits 2-0
  uint8_t control = 0;      // byte 11
};
bool ReadCd(AtapiDevice& dev, const ReadCdRequest& request);

}  // namespace dorvex

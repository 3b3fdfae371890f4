#pragma once

#include <cstdint>

#include "drive/atapi_device.h"

// Block and multimedia commands (SBC/MMC) as optical drives implement them. Each returns the
// executor's result; answers land at the start of DataIn, parameter data comes from DataOut.
namespace dorvex {

// FORMAT UNIT (04h). byte 1: 0x11 (format data, code 1), 0x19 with cmplist; 5: control.
// Out, parameter length (the format list is built in DataOut).
bool FormatUnit(AtapiDevice& dev, uint8_t cmplist, uint8_t control, uint16_t parameterLength);

// START STOP UNIT (1Bh). byte 1: immed; 4: power condition<<4 | loej<<1 | start. No data.
bool StartStopUnit(AtapiDevice& dev, uint8_t immed, uint8_t powerCondition, uint8_t loej,
                   uint8_t start);

// READ FORMAT CAPACITIES (23h). bytes 7-8: allocation; 9: control. In.
bool ReadFormatCapacities(AtapiDevice& dev, uint16_t allocation, uint8_t control);

// READ CAPACITY (25h). No fields. In, 8 bytes: last LBA (0-3), block length (4-7).
bool ReadCapacity(AtapiDevice& dev);

// READ(10) (28h). byte 1: fua<<3; 2-5: lba; 7-8: blocks; 9: control. In, blocks x 2048;
// DataIn grows first when shorter.
bool Read10(AtapiDevice& dev, uint8_t fua, uint32_t lba, uint16_t blocks, uint8_t control);

// WRITE(10) (2Ah). byte 1: fua<<3; 2-5: lba; 7-8: blocks; 9: control. Out, blocks x block
// size from DataOut; DataOut grows first when shorter. False without a command when the
// length does not fit 32 bits.
bool Write10(AtapiDevice& dev, uint8_t fua, uint32_t lba, uint32_t blockSize, uint8_t control,
             uint16_t blocks);

// SEEK(10) (2Bh). bytes 2-5: lba; 9: control. No data.
bool Seek10(AtapiDevice& dev, uint32_t lba, uint8_t control);

// SYNCHRONIZE CACHE (35h). byte 1: immed<<1; 2-5: lba; 7-8: blocks; 9: control. No data.
bool SynchronizeCache(AtapiDevice& dev, uint8_t immed, uint32_t lba, uint16_t blocks,
                      uint8_t control);

// READ TOC/PMA/ATIP (43h). byte 1: msf<<1; 2: format & 0x0F; 6: track/session; 7-8:
// allocation; 9: control. In.
bool ReadTocPmaAtip(AtapiDevice& dev, uint8_t msf, uint8_t format, uint8_t track,
                    uint16_t allocation, uint8_t control);

// GET CONFIGURATION (46h). byte 1: rt & 3; 2-3: start feature; 7-8: allocation; 9: control.
bool GetConfiguration(AtapiDevice& dev, uint8_t rt, uint16_t startFeature, uint16_t allocation,
                      uint8_t control);

// GET EVENT STATUS NOTIFICATION (4Ah). byte 1: polled; 4: class request; 7-8: allocation;
// 9: control. In.
bool GetEventStatus(AtapiDevice& dev, uint8_t polled, uint8_t classRequest, uint16_t allocation,
                    uint8_t control);

// READ DISC INFORMATION (51h). bytes 7-8: allocation; 9: control. In.
bool ReadDiscInformation(AtapiDevice& dev, uint16_t allocation, uint8_t control);

// READ TRACK INFORMATION (52h). byte 1: address type & 3; 2-5: LBA, track or session
// number; 7-8: allocation; 9: control. In.
bool ReadTrackInformation(AtapiDevice& dev, uint8_t addressType, uint32_t number,
                          uint16_t allocation, uint8_t control);

// CLOSE TRACK/SESSION (5Bh). byte 1: immed; 2: session<<1 | track; 4-5: track number;
// 9: control. No data.
bool CloseTrackSession(AtapiDevice& dev, uint8_t immed, uint8_t trackBit, uint8_t sessionBit,
                       uint16_t trackNumber, uint8_t control);

// SEND KEY (A3h). byte 7: key class; 8-9: parameter length; 10: agid<<6 | key format & 0x3F;
// 11: control. Out, parameter length.
bool SendKey(AtapiDevice& dev, uint8_t keyClass, uint16_t parameterLength, uint8_t agid,
             uint8_t keyFormat, uint8_t control);

// REPORT KEY (A4h). bytes 2-5: lba; 7: key class; 8-9: allocation; 10: agid<<6 | key format
// & 0x3F; 11: control. In.
bool ReportKey(AtapiDevice& dev, uint32_t lba, uint8_t keyClass, uint16_t allocation, uint8_t agid,
               uint8_t keyFormat, uint8_t control);

// GET PERFORMANCE (ACh). byte 1: data type & 0x1F; 2-5: lba; 8-9: max descriptors; 10: type;
// 11: control. In, length.
bool GetPerformance(AtapiDevice& dev, uint8_t dataType, uint32_t lba, uint16_t maxDescriptors,
                    uint8_t type, uint8_t control, uint32_t length);

// READ DVD STRUCTURE (ADh). bytes 2-5: address; 6: layer; 7: format; 8-9: allocation;
// 10: agid<<6; 11: control. In.
bool ReadDvdStructure(AtapiDevice& dev, uint32_t address, uint8_t layer, uint8_t format,
                      uint16_t allocation, uint8_t agid, uint8_t control);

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

// READ CD (BEh). byte 1: (sector type & 7)<<2; 2-5: lba; 6-8: blocks (24-bit); 9: sync<<7 |
// header codes<<5 | user data<<4 | edc/ecc<<3 | error field<<1; 10: sub-channel & 7; 11:
// control. In, blocks x (ReadCdSectorSize + sub-channel bytes); DataIn grows first when
// shorter. False without a command for a combination the drive cannot transfer.
bool ReadCd(AtapiDevice& dev, uint8_t sectorType, uint32_t lba, uint32_t blocks, uint8_t sync,
            uint8_t headerCodes, uint8_t userData, uint8_t edcEcc, uint8_t errorField,
            uint8_t subChannel, uint8_t control);

}  // namespace dorvex

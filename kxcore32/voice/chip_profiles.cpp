// The built-in voice-modem chipset profiles and the chip codes that name them.
//
// Five profiles are this system's own, byte for byte: "V.253" (144), "Rockwell" (48),
// "Sportster Voice" (16), "Kelto Tarvo Plus" (67) and "IDSDL" (18), where their texts are given;
// slots they leave open are filled from the command set of their family. Every other profile is
// built from the public voice command set of its chip family: ITU-T V.253 (+V commands with
// +VSM=<method>,<rate>,<sds>,<sel>), TIA/EIA IS-101 (+V commands with +VSM=<method>,<rate>), the
// Rockwell-style "#" set (#CLS=8, #VSR, #VBS, #VRX, #VTX), the US Robotics "#" set (#VSM) and the
// Kelto "+V" dialect (+VSM=<method>,<rate>, +FLO flow control). Compression method numbers from
// 128 up are the makers' own.
#include <string_view>

#include "kxcore32/voice/chip_profile_data.h"

namespace chip {
namespace {

constexpr std::array<char, 16> Letters(std::string_view letters) {
    std::array<char, 16> out = {};
    for (size_t i = 0; i < letters.size() && i < out.size(); ++i) out[i] = letters[i] == '0' ? 0 : letters[i];
    return out;
}

// ---- V.253 ------------------------------------------------------------------------------------

constexpr FormatRow kV253Formats[] = {
    {290, 7200, 115200, "AT+VSM=1,7200,0,0", "AT+VSD=0,0", "AT+VSM=1,7200,0,0", ""},
    {290, 8000, 115200, "AT+VSM=1,8000,0,0", "AT+VSD=0,0", "AT+VSM=1,8000,0,0", ""},
    {290, 11025, 115200, "AT+VSM=1,11025,0,0", "AT+VSD=0,0", "AT+VSM=1,11025,0,0", ""},
    {17, 7200, 115200, "AT+VSM=132,7200,0,0", "AT+VSD=0,0", "AT+VSM=132,7200,0,0", ""},
    {17, 8000, 115200, "AT+VSM=132,8000,0,0", "AT+VSD=0,0", "AT+VSM=132,8000,0,0", ""},
    {17, 11025, 115200, "AT+VSM=132,11025,0,0", "AT+VSD=0,0", "AT+VSM=132,11025,0,0", ""},
    {289, 7200, 230400, "AT+VSM=0,7200,0,0", "AT+VSD=0,0", "AT+VSM=0,7200,0,0", ""},
    {289, 8000, 230400, "AT+VSM=0,8000,0,0", "AT+VSD=0,0", "AT+VSM=0,8000,0,0", ""},
    {289, 11025, 230400, "AT+VSM=0,11025,0,0", "AT+VSD=0,0", "AT+VSM=0,11025,0,0", ""},
    {257, 7200, 115200, "AT+VSM=4,7200,0,0", "AT+VSD=0,0", "AT+VSM=4,7200,0,0", ""},
    {257, 8000, 115200, "AT+VSM=4,8000,0,0", "AT+VSD=0,0", "AT+VSM=4,8000,0,0", ""},
    {257, 11025, 115200, "AT+VSM=4,11025,0,0", "AT+VSD=0,0", "AT+VSM=4,11025,0,0", ""},
    {258, 8000, 115200, "AT+VSM=5,8000,0,0", "AT+VSD=0,0", "AT+VSM=5,8000,0,0", ""},
    {258, 11025, 115200, "AT+VSM=5,11025,0,0", "AT+VSD=0,0", "AT+VSM=5,11025,0,0", ""},
};

constexpr ProfileData kV253 = {
    .name = "V.253",
    .features = Bits({1, 5, 6, 10, 11}),
    .callerIdOn = "AT+VCID=1",
    .callerIdOff = "AT+VCID=0",
    .gainMinimum = 0,
    .gainMaximum = 255,
    .defaultFormat = 1,
    .enterVoice = "AT+IFC=2,2;+FCLASS=8",
    .voiceInit = "AT+VRN=0",
    .leaveVoice = "AT+IFC=1,1;+FCLASS=%i",
    .classFragment = "+FCLASS=%i",
    .receiveGain = "AT+VGR=%i",
    .startRecord = "AT+VRX",
    .transmitGain = "AT+VGT=%i",
    .startPlay = "AT+VTX",
    .fullDuplex = "AT+VTR",
    .endPlay = "\x10\x03",
    .endRecord = "\x10!",
    .abortRecord = "\x10!",
    .lines = {"AT+VLS=1", "AT+VLS=1", "AT+VLS=2", "AT+VLS=4", "AT+VLS=11", "AT+VLS=3", "", "", ""},
    .speakerphone = {"AT+VLS=7;+VSP=1", "", "AT+VLS=1;+VSP=0"},
    .speakerGainMinimum = 0,
    .speakerGainMaximum = 255,
    .microphoneGainMinimum = 0,
    .microphoneGainMaximum = 255,
    .speakerphoneGain = "AT+VGS=%i;+VGM=%i",
    .tone = "AT+VTS=[%i,%i,%i]",
    .dtmf = "AT+VTS={%c,%i}",
    .dleLetters = {'d', 'b', 'a', 'c', 'e', '\x1a', 'R', 'h', 'H', '-', '-', 'T', 'X', '.', '/', '~'},
    .formats = kV253Formats,
};

// Built from the public V.253 set.
constexpr FormatRow kGtwFormats[] = {kV253Formats[1], kV253Formats[7], kV253Formats[10], kV253Formats[12]};
constexpr ProfileData kGtwV253 = Derive(kV253, [](ProfileData& p) {
    p.name = "GTW V.253";
    p.defaultFormat = 0;
    p.formats = kGtwFormats;
});

// Built from the public V.253 set: the 16-bit format of an internal modem whose port runs at
// the data rate.
constexpr FormatRow kInproFormats[] = {
    {289, 8000, 128000, "AT+VSM=0,8000,0,0", "AT+VSD=0,0", "AT+VSM=0,8000,0,0", ""}};
constexpr ProfileData kInpro = Derive(kV253, [](ProfileData& p) {
    p.name = "INPRO KXAXM";
    p.defaultFormat = 0;
    p.speakerphone = {"", "", ""};
    p.formats = kInproFormats;
});

// Built from the public V.253 set, as the Conexant/Rockwell chips implement it.
constexpr FormatRow kRockwellV253Formats[] = {
    kV253Formats[0], kV253Formats[1], kV253Formats[2], kV253Formats[3], kV253Formats[4],
    kV253Formats[5], kV253Formats[7], kV253Formats[8], kV253Formats[10], kV253Formats[12]};
constexpr ProfileData kRockwellV253 = Derive(kV253, [](ProfileData& p) {
    p.name = "Rockwell V.253";
    p.features = Bits({1, 5, 6, 10, 11, 17});
    p.callerIdOn = "AT+VCID=1";
    p.lines = {"AT+VLS=1", "AT+VLS=1", "AT+VLS=2", "AT+VLS=4", "AT+VLS=6", "AT+VLS=3", "AT+VLS=5", "", "AT+VLS=0"};
    p.formats = kRockwellV253Formats;
});
constexpr ProfileData kRockwellV253b = Derive(kRockwellV253, [](ProfileData& p) {
    p.name = "Rockwell V.253 (2)";
    p.enterVoice = "AT+FCLASS=8";
    p.leaveVoice = "AT+FCLASS=%i";
});

// Built from the public V.253 set, as the Lucent/Agere chips implement it (their compression
// methods 128 8-bit linear, 129 16-bit linear, 130 A-law, 131 mu-law, 132 IMA ADPCM).
constexpr FormatRow kLucentV253Formats[] = {
    {290, 7200, 115200, "AT+VSM=128,7200", "AT+VSD=128,0", "AT+VSM=128,7200", ""},
    {290, 8000, 115200, "AT+VSM=128,8000", "AT+VSD=128,0", "AT+VSM=128,8000", ""},
    {290, 11025, 115200, "AT+VSM=128,11025", "AT+VSD=128,0", "AT+VSM=128,11025", ""},
    {289, 8000, 230400, "AT+VSM=129,8000", "AT+VSD=128,0", "AT+VSM=129,8000", ""},
    {258, 8000, 115200, "AT+VSM=130,8000", "AT+VSD=128,0", "AT+VSM=130,8000", ""},
    {257, 8000, 115200, "AT+VSM=131,8000", "AT+VSD=128,0", "AT+VSM=131,8000", ""},
    {17, 7200, 115200, "AT+VSM=132,7200", "AT+VSD=128,0", "AT+VSM=132,7200", ""},
    {17, 8000, 115200, "AT+VSM=132,8000", "AT+VSD=128,0", "AT+VSM=132,8000", ""},
    {17, 11025, 115200, "AT+VSM=132,11025", "AT+VSD=128,0", "AT+VSM=132,11025", ""},
};
constexpr ProfileData kLucentV253 = Derive(kV253, [](ProfileData& p) {
    p.name = "Lucent V.253";
    p.features = Bits({1, 5, 6, 10, 11, 16});
    p.gainMinimum = 0;
    p.gainMaximum = 255;
    p.voiceInit = "AT+VRA=0;+VRN=0";
    p.lines = {"AT+VLS=1", "AT+VLS=1", "AT+VLS=2", "AT+VLS=4", "AT+VLS=6", "AT+VLS=3", "AT+VLS=5", "", "AT+VLS=0"};
    p.formats = kLucentV253Formats;
});
constexpr FormatRow kLucentV253bFormats[] = {
    kLucentV253Formats[0], kLucentV253Formats[1], kLucentV253Formats[2], kLucentV253Formats[3],
    kLucentV253Formats[4], kLucentV253Formats[5], kLucentV253Formats[7], kLucentV253Formats[8]};
constexpr ProfileData kLucentV253b = Derive(kLucentV253, [](ProfileData& p) {
    p.name = "Lucent V.253 (2)";
    p.enterVoice = "AT+FCLASS=8";
    p.leaveVoice = "AT+FCLASS=%i";
    p.formats = kLucentV253bFormats;
});
constexpr FormatRow kAgereFormats[] = {kLucentV253Formats[1], kLucentV253Formats[3], kLucentV253Formats[7]};
constexpr ProfileData kAgereV253 = Derive(kLucentV253, [](ProfileData& p) {
    p.name = "Agere V.253";
    p.defaultFormat = 0;
    p.formats = kAgereFormats;
});
constexpr ProfileData kAgereNoSpeakerphone = Derive(kAgereV253, [](ProfileData& p) {
    p.name = "Agere V.253 without speakerphone";
    p.features = Bits({1, 6, 10, 11, 16});
    p.speakerphone = {"", "", ""};
    p.speakerphoneGain = "";
    p.speakerGainMaximum = p.microphoneGainMaximum = 0;
});

// Built from the public V.253 set: single-format soft modems and controllers.
constexpr FormatRow kPcm8000[] = {kV253Formats[1]};
constexpr ProfileData kPctel = Derive(kV253, [](ProfileData& p) {
    p.name = "PCTel";
    p.defaultFormat = 0;
    p.speakerphone = {"", "", ""};
    p.formats = kPcm8000;
});
constexpr ProfileData kDavicom = Derive(kPctel, [](ProfileData& p) { p.name = "Davicom"; });
constexpr ProfileData kStMicro = Derive(kPctel, [](ProfileData& p) { p.name = "STMicroelectonics"; });
constexpr FormatRow kSmartLinkFormats[] = {kV253Formats[1], kV253Formats[7], kV253Formats[10]};
constexpr ProfileData kSmartLink = Derive(kV253, [](ProfileData& p) {
    p.name = "Smart Link";
    p.defaultFormat = 0;
    p.formats = kSmartLinkFormats;
});
constexpr FormatRow kAvcFormats[] = {kV253Formats[1], kV253Formats[4]};
constexpr ProfileData kAvc56k = Derive(kV253, [](ProfileData& p) {
    p.name = "AVC 56K";
    p.defaultFormat = 0;
    p.formats = kAvcFormats;
});
constexpr FormatRow kCreativeFormats[] = {kV253Formats[0], kV253Formats[1], kV253Formats[2]};
constexpr ProfileData kCreative = Derive(kRockwellV253, [](ProfileData& p) {
    p.name = "Creative Modem Blaster";
    p.formats = kCreativeFormats;
});
constexpr FormatRow kPartnerV253Formats[] = {kV253Formats[0], kV253Formats[1], kV253Formats[2],
                                             kV253Formats[4], kV253Formats[7], kV253Formats[10]};
constexpr ProfileData kPartnerV253 = Derive(kV253, [](ProfileData& p) {
    p.name = "Partner V.253 voice modem";
    p.formats = kPartnerV253Formats;
});

// ---- IS-101 -----------------------------------------------------------------------------------

// Built from the public IS-101 set (the predecessor of V.253: +VSM=<method>,<rate>, no
// speakerphone commands), with the Lucent compression methods.
constexpr FormatRow kLucentIs101Formats[] = {
    {290, 7200, 115200, "AT+VSM=128,7200", "AT+VSD=128,0", "AT+VSM=128,7200", ""},
    {290, 8000, 115200, "AT+VSM=128,8000", "AT+VSD=128,0", "AT+VSM=128,8000", ""},
    {290, 11025, 115200, "AT+VSM=128,11025", "AT+VSD=128,0", "AT+VSM=128,11025", ""},
    {289, 8000, 230400, "AT+VSM=129,8000", "AT+VSD=128,0", "AT+VSM=129,8000", ""},
    {258, 8000, 115200, "AT+VSM=130,8000", "AT+VSD=128,0", "AT+VSM=130,8000", ""},
    {257, 8000, 115200, "AT+VSM=131,8000", "AT+VSD=128,0", "AT+VSM=131,8000", ""},
    {17, 8000, 115200, "AT+VSM=132,8000", "AT+VSD=128,0", "AT+VSM=132,8000", ""},
    {17, 11025, 115200, "AT+VSM=132,11025", "AT+VSD=128,0", "AT+VSM=132,11025", ""},
};
constexpr ProfileData kLucentIs101 = {
    .name = "Lucent IS-101",
    .features = Bits({1, 6, 10, 11, 16}),
    .callerIdOn = "AT+VCID=1",
    .callerIdOff = "AT+VCID=0",
    .gainMinimum = 0,
    .gainMaximum = 255,
    .defaultFormat = 1,
    .enterVoice = "AT+IFC=2,2;+FCLASS=8",
    .voiceInit = "AT+VRA=0;+VRN=0",
    .leaveVoice = "AT+IFC=1,1;+FCLASS=%i",
    .classFragment = "+FCLASS=%i",
    .receiveGain = "AT+VGR=%i",
    .startRecord = "AT+VRX",
    .transmitGain = "AT+VGT=%i",
    .startPlay = "AT+VTX",
    .endPlay = "\x10\x03",
    .endRecord = "\x10!",
    .abortRecord = "\x10!",
    .lines = {"AT+VLS=1", "AT+VLS=1", "AT+VLS=2", "AT+VLS=4", "AT+VLS=6", "AT+VLS=3", "AT+VLS=5", "", "AT+VLS=0"},
    .tone = "AT+VTS=[%i,%i,%i]",
    .dtmf = "AT+VTS={%c,%i}",
    .dleLetters = Letters("dbace0RhH00T0000"),
    .formats = kLucentIs101Formats,
};
constexpr ProfileData kPartnerLucent = Derive(kLucentIs101, [](ProfileData& p) { p.name = "Partner Lucent voice modem"; });

// Built from the public IS-101 set with the Rockwell compression methods (128 8-bit linear,
// 129-131 the 2-, 3- and 4-bit Rockwell ADPCM, 132 IMA ADPCM).
constexpr FormatRow kRockwellIs101Formats[] = {
    {274, 7200, 57600, "AT+VSM=129,7200", "AT+VSD=128,0", "AT+VSM=129,7200", ""},
    {273, 7200, 57600, "AT+VSM=130,7200", "AT+VSD=128,0", "AT+VSM=130,7200", ""},
    {272, 7200, 57600, "AT+VSM=131,7200", "AT+VSD=128,0", "AT+VSM=131,7200", ""},
    {272, 8000, 57600, "AT+VSM=131,8000", "AT+VSD=128,0", "AT+VSM=131,8000", ""},
    {272, 11025, 57600, "AT+VSM=131,11025", "AT+VSD=128,0", "AT+VSM=131,11025", ""},
    {290, 7200, 115200, "AT+VSM=128,7200", "AT+VSD=128,0", "AT+VSM=128,7200", ""},
    {290, 8000, 115200, "AT+VSM=128,8000", "AT+VSD=128,0", "AT+VSM=128,8000", ""},
    {290, 11025, 115200, "AT+VSM=128,11025", "AT+VSD=128,0", "AT+VSM=128,11025", ""},
    {17, 8000, 115200, "AT+VSM=132,8000", "AT+VSD=128,0", "AT+VSM=132,8000", ""},
    {17, 11025, 115200, "AT+VSM=132,11025", "AT+VSD=128,0", "AT+VSM=132,11025", ""},
};
constexpr ProfileData kRockwellIs101 = Derive(kLucentIs101, [](ProfileData& p) {
    p.name = "Rockwell IS-101";
    p.features = Bits({1, 11, 13, 17});
    p.callerIdOn = "AT#CID=1";
    p.callerIdOff = "AT#CID=0";
    p.defaultFormat = 6;
    p.formats = kRockwellIs101Formats;
});

// Built from the public IS-101 set, 8-bit linear only.
constexpr FormatRow kTopicFormats[] = {kLucentIs101Formats[1]};
constexpr ProfileData kTopicIs101 = Derive(kLucentIs101, [](ProfileData& p) {
    p.name = "Topic IS-101";
    p.defaultFormat = 0;
    p.formats = kTopicFormats;
});
constexpr FormatRow kMotorolaFormats[] = {kLucentIs101Formats[1], kLucentIs101Formats[6]};
constexpr ProfileData kMotorola = Derive(kLucentIs101, [](ProfileData& p) {
    p.name = "Motorola SM56";
    p.defaultFormat = 0;
    p.formats = kMotorolaFormats;
});
constexpr FormatRow kHtsFormats[] = {kLucentIs101Formats[0], kLucentIs101Formats[1], kLucentIs101Formats[2],
                                     kLucentIs101Formats[6]};
constexpr ProfileData kHtsExpress = Derive(kLucentIs101, [](ProfileData& p) {
    p.name = "HTS Express";
    p.formats = kHtsFormats;
});

// ---- Rockwell "#" set -------------------------------------------------------------------------

constexpr FormatRow kRockwellFormats[] = {
    {274, 7200, 57600, "AT#VSR=7200", "AT#VBS=2", "AT#VSR=7200", "AT#VBS=2"},
    {272, 7200, 57600, "AT#VSR=7200", "AT#VBS=4", "AT#VSR=7200", "AT#VBS=4"},
    {272, 11025, 57600, "AT#VSR=11025", "AT#VBS=4", "AT#VSR=11025", "AT#VBS=4"},
    {290, 7200, 115200, "AT#VSR=7200", "AT#VBS=8", "AT#VSR=7200", "AT#VBS=8"},
    {290, 8000, 115200, "AT#VSR=8000", "AT#VBS=8", "AT#VSR=8000", "AT#VBS=8"},
    {290, 11025, 115200, "AT#VSR=11025", "AT#VBS=8", "AT#VSR=11025", "AT#VBS=8"},
};
constexpr ProfileData kRockwell = {
    .name = "Rockwell",
    .features = Bits({1, 11, 13, 17, 21}),
    .callerIdOn = "AT#CID=1",
    .callerIdOff = "AT#CID=0",
    .gainMinimum = 128,
    .gainMaximum = 131,
    .defaultFormat = 4,
    .enterVoice = "AT&K3#CLS=8",
    .voiceInit = "AT#VRN=0#VTD=3F,3F,3F#VBT=1",
    .leaveVoice = "AT&K4#CLS=%i",
    .classFragment = "#CLS=%i",
    .receiveGain = "AT#VGR=%i",
    .startRecord = "AT#VRX",
    .transmitGain = "AT#VGT=%i",
    .startPlay = "AT#VTX",
    .endPlay = "\x10\x03",
    .abortPlay = "\x10\x18",
    .endRecord = " ",
    .abortRecord = " ",
    // The "#" set selects the telephone line without taking it off hook (the modem answers only
    // on ATA, ATD or ATH1): the line devices go off hook themselves, as V.253's +VLS=1 does.
    .lines = {"ATH1#VLS=0", "ATH1#VLS=0", "AT#VLS=1", "AT#VLS=2", "AT#VLS=3", "", "AT#VLS=4", "", ""},
    .speakerphone = {"AT#VLS=6", "", "AT#VLS=0"},
    .tone = "AT#VTS=[%i,%i,%i]",
    .dtmf = "AT#VTS=%c",
    .dleLetters = Letters("dbace0RhH0000000"),
    .formats = kRockwellFormats,
};
// Built from the Rockwell "#" set: later firmware without the beep timer, and with the ring-back
// detection of its own.
constexpr ProfileData kRockwell2 = Derive(kRockwell, [](ProfileData& p) {
    p.name = "Rockwell Variant 2";
    p.voiceInit = "AT#VRN=0#VTD=3F,3F,3F";
});
constexpr ProfileData kRockwell3 = Derive(kRockwell, [](ProfileData& p) {
    p.name = "Rockwell Variant 3";
    p.enterVoice = "AT#CLS=8";
    p.leaveVoice = "AT#CLS=%i";
    p.voiceInit = "AT#VRN=0#VTD=3F,3F,3F#VSS=1";
});
constexpr FormatRow kRc33600Formats[] = {kRockwellFormats[1]};
constexpr ProfileData kRc33600 = Derive(kRockwell, [](ProfileData& p) {
    p.name = "RC 33600";
    p.defaultFormat = 0;
    p.formats = kRc33600Formats;
});
constexpr FormatRow kPartnerRockwellFormats[] = {kRockwellFormats[0], kRockwellFormats[1], kRockwellFormats[2],
                                                 kRockwellFormats[3], kRockwellFormats[4], kRockwellFormats[5],
                                                 {17, 8000, 115200, "AT#VSR=8000", "AT#VBS=4", "AT#VSR=8000", "AT#VBS=4"}};
constexpr ProfileData kPartnerRockwell = Derive(kRockwell, [](ProfileData& p) {
    p.name = "Partner Rockwell voice modem";
    p.formats = kPartnerRockwellFormats;
});

// Built from the Cirrus Logic "#" set, close to Rockwell's: 8-bit linear and the chip's own A-law.
constexpr FormatRow kCirrusMd1414Formats[] = {
    {290, 8000, 115200, "AT#VSR=8000", "AT#VBS=8", "AT#VSR=8000", "AT#VBS=8"},
    {259, 8000, 115200, "AT#VSR=8000", "AT#VSM=1", "AT#VSR=8000", "AT#VSM=1"},
};
constexpr ProfileData kCirrusMd1414 = Derive(kRockwell, [](ProfileData& p) {
    p.name = "CL-MD1414XX";
    p.features = Bits({1, 11, 13});
    p.gainMinimum = 0;
    p.gainMaximum = 15;
    p.defaultFormat = 0;
    p.enterVoice = "AT#CLS=8";
    p.leaveVoice = "AT#CLS=%i";
    p.voiceInit = "AT#VRN=0";
    p.abortPlay = "";
    p.endRecord = "\x10!";
    p.abortRecord = "\x10!";
    p.formats = kCirrusMd1414Formats;
});
constexpr FormatRow kCirrusMd34Formats[] = {
    {290, 7200, 115200, "AT#VSR=7200", "AT#VBS=8", "AT#VSR=7200", "AT#VBS=8"},
    {290, 8000, 115200, "AT#VSR=8000", "AT#VBS=8", "AT#VSR=8000", "AT#VBS=8"},
    {290, 11025, 115200, "AT#VSR=11025", "AT#VBS=8", "AT#VSR=11025", "AT#VBS=8"},
    {259, 7200, 115200, "AT#VSR=7200", "AT#VSM=1", "AT#VSR=7200", "AT#VSM=1"},
    {259, 8000, 115200, "AT#VSR=8000", "AT#VSM=1", "AT#VSR=8000", "AT#VSM=1"},
    {259, 11025, 115200, "AT#VSR=11025", "AT#VSM=1", "AT#VSR=11025", "AT#VSM=1"},
    {272, 7200, 57600, "AT#VSR=7200", "AT#VBS=4", "AT#VSR=7200", "AT#VBS=4"},
    {272, 8000, 57600, "AT#VSR=8000", "AT#VBS=4", "AT#VSR=8000", "AT#VBS=4"},
    {17, 8000, 115200, "AT#VSR=8000", "AT#VSM=4", "AT#VSR=8000", "AT#VSM=4"},
    {17, 11025, 115200, "AT#VSR=11025", "AT#VSM=4", "AT#VSR=11025", "AT#VSM=4"},
};
constexpr ProfileData kCirrusIsa = Derive(kCirrusMd1414, [](ProfileData& p) {
    p.name = "Cirrus MD34XX,MD56XX not PCI";
    p.defaultFormat = 1;
    p.formats = kCirrusMd34Formats;
});
constexpr ProfileData kCirrusPci = Derive(kCirrusIsa, [](ProfileData& p) {
    p.name = "Cirrus MD34XX,MD56XX PCI";
    p.features = Bits({1, 2, 11, 13});
});

// ---- US Robotics "#" set ----------------------------------------------------------------------

// The modem's GSM 06.10 in its two framings and its IMA ADPCM and G.721 (compression methods 1
// GSM, 129 GSM without framing, 4 IMA ADPCM, 2 G.721, selected with #VSM).
constexpr FormatRow kSportsterFormats[] = {
    {353, 8000, 19200, "AT#VSM=1,8000", "", "AT#VSM=1,8000", ""},
    {354, 8000, 19200, "AT#VSM=129,8000", "", "AT#VSM=129,8000", ""},
    {277, 8000, 57600, "AT#VSM=4,8000", "", "AT#VSM=4,8000", ""},
    {64, 8000, 57600, "AT#VSM=2,8000", "", "AT#VSM=2,8000", ""},
};
constexpr ProfileData kSportster = {
    .name = "Sportster Voice",
    .features = Bits({1, 2, 11}),
    .callerIdOn = "AT#CID=1",
    .callerIdOff = "AT#CID=0",
    .gainMinimum = 0,
    .gainMaximum = 255,
    .defaultFormat = 0,
    .enterVoice = "AT#CLS=8",
    .voiceInit = "AT#VTD=3F,3F,3F",
    .leaveVoice = "AT#CLS=%i",
    .classFragment = "#CLS=%i",
    .receiveGain = "AT#VGR=%i",
    .startRecord = "AT#VRX",
    .transmitGain = "AT#VGT=%i",
    .startPlay = "AT#VTX",
    .endPlay = "\x10\x03",
    .abortPlay = "\x10\x18",
    .endRecord = "\x10!",
    .abortRecord = "\x10!",
    // As the Rockwell "#" set: the line is taken off hook with the line device.
    .lines = {"ATH1#VLS=0", "ATH1#VLS=0", "AT#VLS=1", "AT#VLS=2", "AT#VLS=3", "", "AT#VLS=4", "", ""},
    .tone = "AT#VTS=[%i,%i,%i]",
    .dtmf = "AT#VTS=%c",
    .dleLetters = Letters("dbace0RhH00T0000"),
    .formats = kSportsterFormats,
};
// Built from the US Robotics "#" set.
constexpr FormatRow kSportsterViFormats[] = {kSportsterFormats[2], kSportsterFormats[3]};
constexpr ProfileData kSportsterVi = Derive(kSportster, [](ProfileData& p) {
    p.name = "Sportster Vi";
    p.formats = kSportsterViFormats;
});
constexpr ProfileData kSportster2 = Derive(kSportster, [](ProfileData& p) {
    p.name = "Sportster Voice2 (SpkA)";
    p.features = Bits({1, 2, 5, 11});
    p.speakerphone = {"AT#VLS=6", "", "AT#VLS=0"};
    p.speakerGainMinimum = p.microphoneGainMinimum = 0;
    p.speakerGainMaximum = p.microphoneGainMaximum = 255;
    p.speakerphoneGain = "AT#VGS=%i#VGM=%i";
});
// Built from the V.253 and IS-101 sets as the later firmware of that maker speaks them, with its
// own "#" formats.
constexpr FormatRow kUsrMixFormats[] = {
    kSportsterFormats[0], kSportsterFormats[1], kSportsterFormats[2], kSportsterFormats[3],
    {290, 8000, 115200, "AT+VSM=128,8000", "", "AT+VSM=128,8000", ""},
    {289, 8000, 230400, "AT+VSM=129,8000", "", "AT+VSM=129,8000", ""},
    {257, 8000, 115200, "AT+VSM=131,8000", "", "AT+VSM=131,8000", ""},
};
constexpr ProfileData kUsrMix = Derive(kV253, [](ProfileData& p) {
    p.name = "USR Voice: Mix of V.253/IS-101/USR";
    p.features = Bits({1, 2, 5, 10, 11});
    p.defaultFormat = 2;
    p.formats = kUsrMixFormats;
});

// ---- Kelto family -----------------------------------------------------------------------------

constexpr FormatRow kTarvoPlusFormats[] = {
    {276, 9600, 38400, "AT+FLO=1", "AT+VSM=4,9600", "AT+FLO=1", "AT+VSM=4,9600"},
    {17, 8000, 38400, "AT+FLO=1", "AT+VSM=5,8000", "AT+FLO=1", "AT+VSM=5,8000"},
};
constexpr ProfileData kTarvoPlus = {
    .name = "Kelto Tarvo Plus",
    .features = Bits({0, 7, 10, 11, 13, 16}),
    .callerIdKeyword = "CALLER'S NUMB",
    .callerIdSeparator = ":",
    .callerIdOn = "AT+VCID=1",
    .callerIdOff = "AT+VCID=0",
    .gainMinimum = 0,
    .gainMaximum = 255,
    .defaultFormat = 0,
    .enterVoice = "AT+FCLASS=8",
    .voiceInit = "AT+VIT=0",
    .leaveVoice = "AT+FCLASS=%i",
    .classFragment = "+FCLASS=%i",
    .receiveGain = "AT+VGR=%i",
    .startRecord = "AT+VRX",
    .transmitGain = "AT+VGT=%i",
    .startPlay = "AT+VTX",
    .endPlay = "\x10\x03",
    .abortPlay = "\x10\x18",
    .endRecord = "\x10!",
    .abortRecord = "\x10\x18",
    .lines = {"AT+VLS=2", "AT+VLS=2", "AT+VLS=1", "AT+VLS=16", "AT+VLS=4", "AT+VLS=3", "AT+VLS=18", "", "AT+VLS=0"},
    .tone = "AT+VTS=[%i,%i,%i]",
    .dtmf = "AT+VTS={%c,%i}",
    .dleLetters = Letters("dbace0RhH0PT0000"),
    .formats = kTarvoPlusFormats,
};
// Built from the Kelto "+V" dialect: the 2-, 3- and 4-bit ADPCM of the family at 9600 Hz.
constexpr FormatRow kKeltoAdpcmFormats[] = {
    {322, 9600, 38400, "AT+FLO=1", "AT+VSM=2,9600", "AT+FLO=1", "AT+VSM=2,9600"},
    {323, 9600, 38400, "AT+FLO=1", "AT+VSM=3,9600", "AT+FLO=1", "AT+VSM=3,9600"},
    {324, 9600, 38400, "AT+FLO=1", "AT+VSM=4,9600", "AT+FLO=1", "AT+VSM=4,9600"},
    {276, 9600, 38400, "AT+FLO=1", "AT+VSM=4,9600", "AT+FLO=1", "AT+VSM=4,9600"},
};
constexpr ProfileData kKeltoSigma = Derive(kTarvoPlus, [](ProfileData& p) {
    p.name = "Kelto Sigma";
    p.defaultFormat = 2;
    p.formats = std::span<const FormatRow>(kKeltoAdpcmFormats, 3);
});
constexpr ProfileData kKeltoTarvo = Derive(kTarvoPlus, [](ProfileData& p) {
    p.name = "Kelto Tarvo/Rho";
    p.defaultFormat = 2;
    p.formats = kKeltoAdpcmFormats;
});
// A model with voice commands but no voice data formats of its own.
constexpr ProfileData kKeltoPhi = Derive(kTarvoPlus, [](ProfileData& p) {
    p.name = "Kelto Phi";
    p.formats = {};
});
constexpr ProfileData kKeltoNano = {
    .name = "Kelto Nano",
    .features = kChipCallerIdOnly,
    .callerIdKeyword = "CALLER'S NUMB",
    .callerIdSeparator = ":",
    .callerIdOn = "AT+VCID=1",
    .callerIdOff = "AT+VCID=0",
    .callerIdOnly = true,
};

// Built from the Kelto "+V" dialect: the family's 2- and 4-bit ADPCM with reordered codes.
constexpr FormatRow kCourierFormats[] = {
    {338, 8000, 38400, "AT+VSM=2,8000", "", "AT+VSM=2,8000", ""},
    {340, 8000, 38400, "AT+VSM=4,8000", "", "AT+VSM=4,8000", ""},
};
constexpr ProfileData kCourier = Derive(kTarvoPlus, [](ProfileData& p) {
    p.name = "Rusian courier";
    p.features = Bits({0, 10, 11, 13});
    p.callerIdKeyword = "";
    p.callerIdSeparator = "";
    p.defaultFormat = 1;
    p.formats = kCourierFormats;
});

// ---- Caller ID only ---------------------------------------------------------------------------

constexpr ProfileData kIdsdl = {
    .name = "IDSDL",
    .features = kChipCallerIdOnly,
    .callerIdSetup = "AT+S62=5+S64=1",
    .callerIdReset = "ATS62=0",
    .callerIdKeyword = "CALLER",
    .callerIdSeparator = ":",
    .flowControl = "&H3",
    .callerIdOn = "AT#CID=1",
    .callerIdOff = "AT#CID=0",
    .callerIdOnly = true,
};
// Built from the public IS-101 set: the caller-ID part of the partner's Lucent-based modem.
constexpr ProfileData kPartnerLucentCid = {
    .name = "Partner Lucent modem (caller ID)",
    .features = kChipCallerIdOnly,
    .callerIdKeyword = "NMBR",
    .callerIdSeparator = "",
    .callerIdOn = "AT+VCID=1",
    .callerIdOff = "AT+VCID=0",
    .callerIdOnly = true,
};

// Built from 3GPP TS 27.007 (GSM 07.07): caller ID by +CLIP, no voice data formats.
constexpr ProfileData kGsm707 = {
    .name = "GSM 7.07",
    .features = 0,
    .callerIdKeyword = "+CLIP",
    .callerIdSeparator = ":",
    .callerIdOn = "AT+CLIP=1",
    .callerIdOff = "AT+CLIP=0",
    .enterVoice = "AT+FCLASS=8",
    .leaveVoice = "AT+FCLASS=%i",
    .classFragment = "+FCLASS=%i",
    .tone = "AT+VTS=%i",
    .dtmf = "AT+VTS=%c",
};

// ---- The codes --------------------------------------------------------------------------------

constexpr ChipCode kCodes[] = {
    {1, &kCirrusMd1414},     {2, &kCirrusMd1414},     {3, &kCirrusIsa},         {4, &kCirrusPci},
    {16, &kSportster},       {17, &kSportsterVi},     {18, &kIdsdl},            {19, &kSportster2},
    {20, &kUsrMix},          {32, &kInpro},           {33, &kPartnerLucent},    {34, &kPartnerLucentCid},
    {35, &kPartnerRockwell}, {36, &kPartnerV253},     {37, &kPartnerRockwell},  {38, &kPartnerV253},
    {48, &kRockwell},        {49, &kRockwell},        {176, &kRockwell},        {50, &kRockwellIs101},
    {51, &kDavicom},         {52, &kPctel},           {71, &kPctel},            {55, &kStMicro},
    {53, &kRockwell2},       {56, &kRockwell3},       {54, &kRockwellV253},     {177, &kRockwellV253},
    {179, &kRockwellV253},   {183, &kRockwellV253},   {324, &kRockwellV253},    {64, &kKeltoSigma},
    {65, &kKeltoTarvo},      {66, &kKeltoPhi},        {69, &kKeltoPhi},         {67, &kTarvoPlus},
    {68, &kTarvoPlus},       {70, &kTarvoPlus},       {72, &kTarvoPlus},        {73, &kTarvoPlus},
    {328, &kTarvoPlus},      {329, &kTarvoPlus},      {336, &kTarvoPlus},       {325, &kKeltoNano},
    {80, &kCourier},         {81, &kHtsExpress},      {82, &kRc33600},          {83, &kAvc56k},
    {96, &kLucentIs101},     {97, &kLucentV253},      {112, &kMotorola},        {128, &kCreative},
    {57, &kSmartLink},       {144, &kV253},           {145, &kGtwV253},         {160, &kGsm707},
    {98, &kAgereV253},       {178, &kTopicIs101},     {184, &kTopicIs101},      {185, &kTopicIs101},
    {99, &kAgereNoSpeakerphone}, {100, &kLucentV253b}, {58, &kRockwellV253b},   {0, nullptr},
};
static_assert(std::size(kCodes) <= 100);

// Every text fits its slot with its terminating zero, and every profile fits a caller's buffer.
constexpr bool Fits(const char* text, size_t slot) { return std::char_traits<char>::length(text) < slot; }
constexpr bool Fits(const ProfileData& p) {
    bool ok = Fits(p.name, 40) && Fits(p.callerIdSetup, 32) && Fits(p.callerIdReset, 32) &&
              Fits(p.callerIdKeyword, 16) && Fits(p.callerIdSeparator, 2) && Fits(p.flowControl, 24) &&
              Fits(p.callerIdOn, 24) && Fits(p.callerIdOff, 24) && Fits(p.enterVoice, 32) && Fits(p.voiceInit, 32) &&
              Fits(p.leaveVoice, 32) && Fits(p.classFragment, 32) && Fits(p.receiveGain, 16) &&
              Fits(p.startRecord, 16) && Fits(p.transmitGain, 16) && Fits(p.startPlay, 16) &&
              Fits(p.fullDuplex, 16) && Fits(p.endPlay, 16) && Fits(p.abortPlay, 16) && Fits(p.endRecord, 16) &&
              Fits(p.abortRecord, 16) && Fits(p.speakerphoneGain, 24) && Fits(p.tone, 24) && Fits(p.dtmf, 24) &&
              sizeof(ChipProfile) + p.formats.size() * sizeof(ChipVoiceFormat) <= kChipProfileMaxBytes;
    for (const char* line : p.lines) ok = ok && Fits(line, 16);
    for (const char* command : p.speakerphone) ok = ok && Fits(command, 24);
    for (const FormatRow& f : p.formats)
        ok = ok && Fits(f.record, 24) && Fits(f.record2, 24) && Fits(f.play, 24) && Fits(f.play2, 24);
    return ok;
}
constexpr bool AllFit() {
    for (const ChipCode& c : kCodes)
        if (c.profile && !Fits(*c.profile)) return false;
    return true;
}
static_assert(AllFit(), "a profile text is longer than its slot");

}  // namespace

std::span<const ChipCode> ChipCodes() { return kCodes; }

}  // namespace chip

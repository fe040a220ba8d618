#pragma once

#include <string>
#include <vector>

// The 78 parameter identifiers of the versions before the detector high passes, in the order hosts
// numbered them. Written out here, apart from the parameter table: hosts store automation and
// sessions by these indices and identifiers, so the table may only ever add after them.
inline std::vector<std::string> earlierParameterIds()
{
    std::vector<std::string> ids{ "paramBypassGlobal", "paramMidInGain", "paramSideInGain" };

    for (const char* channel : { "Mid", "Side" })
        for (const char* band : { "1", "2", "3", "4" })
            for (const char* field : { "Type", "Freq", "Q", "Gain", "Bypass" })
                ids.push_back (std::string ("param") + channel + "EQBand" + band + field);

    ids.insert (ids.end(), { "paramBypassMidEQ", "paramBypassSideEQ" });

    for (const char* channel : { "Mid", "Side" })
        for (const char* field : { "Threshold", "Ratio", "Attack", "Release", "Knee", "Makeup", "Mix" })
            ids.push_back (std::string ("param") + channel + "Compressor" + field);

    ids.insert (ids.end(),
                { "paramBypassMidCompressor", "paramBypassSideCompressor", "paramMidDrive", "paramSideDrive",
                  "paramMidPan", "paramSidePan", "paramLeftPan", "paramRightPan", "paramMidOutGain", "paramSideOutGain",
                  "paramBypassMid", "paramBypassSide", "paramSoloMid", "paramSoloSide", "paramOversampling",
                  "paramOfflineQuality", "paramGhostCurves", "paramSpectrumAnalysers", "paramMode" });
    return ids;
}

// What this version adds after them.
inline const std::vector<std::string> detectorHighPassIds{ "paramMidCompressorHighPass",
                                                           "paramSideCompressorHighPass" };

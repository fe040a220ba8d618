#include "Lv2Host.h"
#include "dsp/EqBandDisplay.h"
#include "processor/ParameterLayout.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

namespace
{
std::unique_ptr<Lv2Host> loadPlugin (int blockSize = 256)
{
    Lv2Host::Settings settings;
    settings.pluginUri = MOXDUOVEX_LV2_URI;
    settings.bundlePath = MOXDUOVEX_LV2_BUNDLE;
    settings.sampleRate = 48000.0;
    settings.maximumBlockSize = blockSize;

    std::string error;
    auto host = Lv2Host::load (settings, error);
    EXPECT_NE (host, nullptr) << error;
    return host;
}
} // namespace

TEST (Lv2Bundle, DeclaresEveryParameterWithItsRangeAndDefault)
{
    auto host = loadPlugin();
    ASSERT_NE (host, nullptr);

    std::map<std::string, Lv2Host::Parameter> declared;
    for (const auto& parameter : host->getParameters())
        declared[parameter.uri] = parameter;

    const auto definitions = ParameterLayout::makeDefinitions (EqBands::makeDefaultBands());
    EXPECT_EQ (declared.size(), definitions.size());

    for (const auto& definition : definitions)
    {
        const auto uri = std::string (MOXDUOVEX_LV2_URI) + ":" + definition.id.toStdString();
        SCOPED_TRACE (uri);
        const auto found = declared.find (uri);
        ASSERT_NE (found, declared.end());
        EXPECT_EQ (found->second.label, definition.name.toStdString());
        EXPECT_FLOAT_EQ (found->second.minimum, definition.range.start);
        EXPECT_FLOAT_EQ (found->second.maximum, definition.range.end);
        EXPECT_NEAR (found->second.defaultValue, definition.defaultValue, 1.0e-5f);
    }

    EXPECT_EQ (host->getNumAudioInputs(), 2);
    EXPECT_EQ (host->getNumAudioOutputs(), 2);
}

TEST (Lv2Bundle, ProcessesBlocksWithParameterChanges)
{
    auto host = loadPlugin (256);
    ASSERT_NE (host, nullptr);

    EXPECT_TRUE (host->set ("paramMidInGain", -6.0f));
    EXPECT_TRUE (host->set (std::string (MOXDUOVEX_LV2_URI) + ":paramMode", 1.0f));
    EXPECT_FALSE (host->set ("paramDoesNotExist", 1.0f));

    std::vector<float> left (256), right (256), outLeft (256), outRight (256);
    const float* inputs[] = { left.data(), right.data() };
    float* outputs[] = { outLeft.data(), outRight.data() };

    host->activate();
    float peak = 0.0f;
    for (int block = 0; block < 40; ++block)
    {
        for (size_t i = 0; i < left.size(); ++i)
        {
            left[i] = 0.5f * std::sin (0.03f * (float)(block * 256 + (int)i));
            right[i] = -left[i];
        }
        // Odd sizes, as hosts with sample-accurate automation send them.
        host->process (inputs, outputs, block % 3 == 0 ? 256 : 97);
        for (size_t i = 0; i < 97; ++i)
        {
            ASSERT_TRUE (std::isfinite (outLeft[i]) && std::isfinite (outRight[i]));
            peak = std::max (peak, std::abs (outLeft[i]));
        }
    }
    host->deactivate();

    EXPECT_GT (peak, 0.05f);
    EXPECT_EQ (host->getReportedLatency(), 0.0f);
}

#pragma once

// The recording viewer on generated recordings and the demo catalogue: recordings written to a
// temporary folder and opened in a viewer as wide as the smallest screen.

#include "data/ScriptedDialogPresenter.h"
#include "data/TDM.h"
#include "link/TFrame.h"
#include "recorder/viewer/TfrmGraficosVLM.h"
#include "tools/recgen/RecordingGenerator.h"

#include "motrix3_demo.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QTreeWidgetItem>

#include <memory>
#include <vector>

namespace viewertest {

using recgen::Bytes;
using recgen::ParamValue;
using recgen::RecordingWriter;

// Onix 1.0 Flex with its Magneti Marelli injection: fault groups 10 and 900, parameter groups
// 10 (with limits) and 20 (without).
constexpr std::uint16_t kModel = 101;
constexpr std::uint16_t kSystem = 101;
constexpr std::uint16_t kNone = 0xFFFF;

inline Bytes Config(std::vector<std::uint16_t> params) {
    return recgen::EncodeConfig(kSystem, 0x1234, params, kModel);
}

inline ParamValue Value(std::uint16_t code, float v) {
    ParamValue p;
    p.code = code;
    p.value = v;
    return p;
}

// Three parameters sampled every 100 time units from 0 to 1900: code 1 at every mark (20
// points), code 3 at every other mark (10 points: 0, 200 ... 1800), code 2 from mark 1000 on
// (10 points). One kind 0 fault logged at 250, one at 1850.
inline Bytes StaggeredData() {
    RecordingWriter w;
    for (std::uint64_t i = 0; i < 20; ++i) {
        w.TimeMark(i * 100);
        std::vector<ParamValue> values{Value(1, static_cast<float>(1000 + i))};
        if (i % 2 == 0)
            values.push_back(Value(3, 12.0f));
        if (i >= 10)
            values.push_back(Value(2, 90.0f));
        w.Values(values);
        if (i == 2 || i == 18) {
            w.TimeMark(i * 100 + 50);
            const std::uint8_t codes[] = {0x10}; // 2 * 128 + 0x10: 272, P0110
            w.FaultsKind0(0x02, codes);
            w.FaultsDone(i * 100 + 50);
        }
    }
    return w.Take();
}

class ViewerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        catalogue =
            std::make_unique<TDM>(TDM::Kind::Catalogue, QStringLiteral(MOTRIX3_DEMO_CATALOGUE));
        ASSERT_TRUE(catalogue->Open()) << catalogue->LastError().toStdString();
    }

    QString Write(const QString& name, const Bytes& cfg, const Bytes& vlm) {
        const QString base = dir.filePath(name);
        std::string error;
        EXPECT_TRUE(recgen::WriteRecording({cfg, vlm}, base.toStdString(), &error)) << error;
        return base + QStringLiteral(".VLM");
    }

    std::unique_ptr<TfrmGraficosVLM> Viewer(const QString& vlm) {
        auto v = std::make_unique<TfrmGraficosVLM>();
        v->SetCatalogue(catalogue->Database());
        v->SetCodec(&codec);
        v->VLMFile = vlm;
        v->resize(1366, 700);
        return v;
    }

    std::unique_ptr<TfrmGraficosVLM> Loaded(const Bytes& cfg, const Bytes& vlm) {
        auto v = Viewer(Write(QStringLiteral("REC"), cfg, vlm));
        EXPECT_TRUE(v->FormShow());
        return v;
    }

    static QStringList Row(const QTreeWidgetItem* item) {
        return {item->text(0), item->text(1), item->text(2)};
    }

    QTemporaryDir dir;
    std::unique_ptr<TDM> catalogue;
    ScriptedDialogPresenter presenter;
    TFrame codec;
};

} // namespace viewertest

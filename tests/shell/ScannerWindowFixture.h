#pragma once

// The main window on the demo catalogue with a simulated scanner on its port search.

#include "MainWindowFixture.h"

#include "sim/ScannerSimulator.h"

#include <memory>
#include <string>

class ScannerWindowFixture : public MainWindowFixture {
protected:
    void SetUp() override {
        MainWindowFixture::SetUp();
        CopyCatalogue();
    }
    void TearDown() override {
        window.reset();
        Pump();
        scanner.reset();
        qunsetenv("MOTRIX3_SCANNER_PORT");
        MainWindowFixture::TearDown();
    }

    // Starts the simulator and points the port search at it.
    void StartScanner(sim::Scenario scenario) {
        scanner = std::make_unique<sim::ScannerSimulator>(std::move(scenario));
        std::string error;
        ASSERT_TRUE(scanner->Start(&error)) << error;
        qputenv("MOTRIX3_SCANNER_PORT", QByteArray::fromStdString(scanner->SlavePath()));
    }

    std::unique_ptr<sim::ScannerSimulator> scanner;
};

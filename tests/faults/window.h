// The program's window as the faults and soak tests drive it: made by the application from the
// packed description, shown offscreen, clicked with real input, freed again after each test.
#pragma once

#include <QApplication>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include "app/Unit1.h"
#include "platform/application.h"
#include "platform/native.h"
#include "platform/widget_testing.h"
#include "smoothing/raster.h"
#include "smoothing/smooth.h"

class WindowTest : public testing::Test {
 protected:
  void SetUp() override {
    Application->CreateForm(Form1);
    Form1->Show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(WidgetOf(*Form1)));
  }

  void TearDown() override {
    delete Form1;
    Form1 = nullptr;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  static QWidget* ButtonWidget() { return WidgetOf(*Form1->Button1); }
  static void Click() { QTest::mouseClick(ButtonWidget(), Qt::LeftButton); }

  static const smoothing::Raster& Source() { return Form1->Image1->Picture()->Bitmap()->Raster(); }
  static const smoothing::Raster& Result() { return Form1->Image2->Picture()->Bitmap()->Raster(); }

  // What one run must leave in the result, by the reference smoothing.
  static smoothing::Raster Smoothed() {
    smoothing::Raster expected(Result().Width(), Result().Height());
    smoothing::ReferenceSmooth(Source(), expected);
    return expected;
  }

  // What the result view paints, as a raster.
  static smoothing::Raster ResultShown() { return Shown(WidgetOf(*Form1->Image2)); }
};

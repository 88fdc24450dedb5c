// The windowing side of the application object: the one QApplication, made so that pictures stay
// pixel for pixel, and the place where an exception escaping Qt's own event handling is caught.
// Only the Qt backend's files see it.
#pragma once

#include <QApplication>

#include <memory>
#include <string>

// Qt sees only `programName` as its command line: the program takes no options of Qt's.
std::unique_ptr<QApplication> MakeQtApplication(std::string programName);

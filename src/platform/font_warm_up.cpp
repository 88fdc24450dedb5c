#include "platform/internal/font_warm_up.h"

#include <QFontDatabase>
#include <QStringList>

FontWarmUp::FontWarmUp() : thread_([] { QFontDatabase::families(); }) {}

FontWarmUp::~FontWarmUp() { thread_.join(); }

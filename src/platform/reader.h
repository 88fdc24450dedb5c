// Applies a window description, as ParseDescription (form_description.h) parsed it, to a form: the
// form's own properties, then each control, created by its class name, owned by the form and placed
// on it, with its properties, bound to the form's published field of its name and its events to the
// form's published methods. Whatever does not fit raises EReadError "<source> line <n>:
// <Object>[.<Property>]: <what is wrong>".
#pragma once

#include <string_view>

#include "platform/form.h"
#include "platform/form_description.h"

void ApplyDescription(TCustomForm& form, const TPublished& published,
                      const DescriptionObject& description, const StoredItemLoader& loader,
                      std::string_view sourceName);

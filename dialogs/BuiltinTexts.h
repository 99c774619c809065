// The help and licence texts that ship inside the program, used when no text file is present.
#pragma once

#include "platform/RichText.h"

namespace tarmelune {

const vcl::RichDocument& BuiltinHelpText();
const vcl::RichDocument& BuiltinTermsText();

}  // namespace tarmelune

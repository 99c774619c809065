// The help and licence texts that ship inside the program, used when no text file is present.
#pragma once

#include "platform/RichText.h"

const vcl::RichDocument& BuiltinHelpText();
const vcl::RichDocument& BuiltinTermsText();

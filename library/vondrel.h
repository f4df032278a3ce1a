#pragma once

#include <string>

#include "Output.h"
#include "automaton.h"
#include "component.h"
#include "condition.h"
#include "exception.h"
#include "formula.h"
#include "interface.h"
#include "io-format.h"
#include "marking.h"
#include "myio.h"
#include "parser-owfn-parse.h"
#include "parser-pnml-parse.h"
#include "parser-sa-parse.h"
#include "parser-woflan-parse.h"
#include "parser-zorva-parse.h"
#include "petrinet-reduction.h"
#include "petrinet.h"
#include "port.h"
#include "state.h"
#include "verbose.h"

namespace vondrel {

/// "Vondrel 4.02-unreleased", a line feed and the project's web address.
std::string version();

} // namespace vondrel

/// Marks the library's presence; exported under this plain name. Returns 0.
extern "C" int libvondrel_is_present();

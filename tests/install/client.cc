// A client of the installed library: it includes the public header the way every client does,
// calls the two entry points that need no net and reads a net in each net format and an
// automaton through the parse functions of the installed headers.

#include <vondrel/vondrel.h>

#include <iostream>
#include <sstream>

int main() {
  std::cout << vondrel::version() << '\n';
  const int present = libvondrel_is_present();
  std::cout << "libvondrel_is_present() = " << present << '\n';

  std::istringstream owfnText("PLACE INTERNAL p; INITIALMARKING p; FINALMARKING p;\n"
                              "TRANSITION t CONSUME p; PRODUCE p;\n");
  const vondrel::PetriNet net = vondrel::parser::owfn::parse(owfnText);
  std::cout << "owfn: " << net.getPlaces().size() << " place, " << net.getTransitions().size()
            << " transition\n";

  std::istringstream saText("INTERFACE INPUT a; OUTPUT ; SYNCHRONOUS ;\n"
                            "NODES 0 : INITIAL a -> 1 1 : FINAL\n");
  const vondrel::Automaton automaton = vondrel::parser::sa::parse(saText);
  std::cout << "sa: " << automaton.getInitialStates().size() << " initial, "
            << automaton.getFinalStates().size() << " final state\n";
  std::istringstream woflanText("place \"p\" init 1;\ntrans \"t\" in \"p\" out \"p\";\n");
  const vondrel::PetriNet woflanNet = vondrel::parser::woflan::parse(woflanText);
  std::cout << "woflan: " << woflanNet.getPlaces().size() << " place, " << woflanNet.getArcs().size()
            << " arcs\n";
  std::istringstream zorvaText("PLACE p; MARKING p:1; TRANSITION t CONSUME p:1; PRODUCE p:1;");
  const vondrel::PetriNet zorvaNet = vondrel::parser::zorva::parse(zorvaText);
  std::cout << "zorva: " << zorvaNet.getPlaces().size() << " place, " << zorvaNet.getArcs().size()
            << " arcs\n";
  std::istringstream pnmlText("<pnml><net><place id='p'/><transition id='t'/>"
                              "<arc source='p' target='t'/></net></pnml>");
  const vondrel::PetriNet pnmlNet = vondrel::parser::pnml::parse(pnmlText);
  std::cout << "pnml: " << pnmlNet.getPlaces().size() << " place, " << pnmlNet.getArcs().size() << " arc\n";
  return present == 0 ? 0 : 1;
}

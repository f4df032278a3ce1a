// A client of the installed library: it includes the public header the way every client does,
// calls the two entry points that need no net and reads two nets and an automaton through the
// parse functions of the installed headers.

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
  return present == 0 ? 0 : 1;
}

// Unit1: the program's one window, TForm1. It shows how many triangle,
// quadrilateral, circle and ring solids the host's selection holds, offers the
// diagonal option, and on OK writes the traced outlines over the exchange
// file. The window's position and the option are kept in the settings file
// beside the program.
#pragma once

#include <memory>
#include <string>

#include "JwwGaibu.h"
#include "Tracer.h"
#include "ui/Form.h"

class TForm1 : public vexa::ui::Form {
 public:
  TForm1();
  ~TForm1() override;

  // The components, in creation order (parents before their children).
  vexa::ui::Panel Panel1;
  vexa::ui::Panel Panel2;
  vexa::ui::Label Label1;
  vexa::ui::Label Label2;
  vexa::ui::Label Label3;
  vexa::ui::Label Label4;
  vexa::ui::Label Label5;
  vexa::ui::Label LabelA1;
  vexa::ui::Label LabelA2;
  vexa::ui::Label LabelA3;
  vexa::ui::Label LabelA4;
  vexa::ui::Label LabelA5;
  vexa::ui::CheckBox CheckBox1;
  vexa::ui::Label Label6;
  vexa::ui::Label LabelM;
  vexa::ui::Button Button1;
  vexa::ui::Button Button2;

  // Events.
  void FormShow(vexa::ui::Component* Sender);
  void FormClose(vexa::ui::Component* Sender, vexa::ui::CloseAction& Action);
  void Button1Click(vexa::ui::Component* Sender);
  void Button2Click(vexa::ui::Component* Sender);

  // The settings file: applied when shown, written on every close.
  void OpenDatFile();
  void SaveDatFile();

  std::u16string AppPath;  // the program's folder, ending in a path delimiter
  std::u16string DatFile;  // the settings file: the program's name with ".dat"
  bool OKflag = false;     // the user confirmed with OK
  // The trace options of the program's switches (Switches.h), set before the
  // window is shown; the check box adds the diagonals.
  TraceOptions Switches;
  // The host's selection: exists from showing to the end of closing.
  std::unique_ptr<TJGdata> JG;
};

extern TForm1* Form1;

// The program's main body: the application object, the one form, the
// switches of its command line, the message loop. The program reads no
// environment; it finds the exchange file in its own folder.
#include "FileSystem.h"
#include "Switches.h"
#include "Unit1.h"
#include "ui/Form.h"

// The entry point of a Windows GUI program built with -municode. It is
// declared here by hand, with the handles as opaque pointers, so that this
// unit needs no system header; its arguments are not used (the command line
// is read split into arguments).
struct HINSTANCE__;
extern "C" int wWinMain(HINSTANCE__* /*instance*/, HINSTANCE__* /*previous*/,
                        wchar_t* /*commandLine*/, int /*show*/) {
  vexa::ui::Application& app = vexa::ui::Application::Instance();
  app.Initialize();
  app.MainFormOnTaskBar = true;
  app.Title = u"Vexa - Morvane";
  app.CreateForm(Form1);
  Form1->Switches = ReadSwitches(vexa::ProgramArguments());
  return app.Run();
}

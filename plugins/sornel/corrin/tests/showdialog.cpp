// Shows the equalizer's dialog with the bands at the "ballad" preset, for screenshots;
// it quits when closed.
#include <QApplication>
#include <gst/gst.h>
#include "../eqconfiguratordialog.h"
#include "corrintest.h"

int main (int argc, char **argv)
{
	QApplication app { argc, argv };
	gst_init (nullptr, nullptr);

	using namespace Velnor::SORNEL::Corrin;
	Plugin plugin;
	const auto effect = Test::MakeEffect (plugin);
	if (!effect.Element_)
		return 1;
	effect.Eq ()->SetPreset ("ballad");

	EqConfiguratorDialog dialog { effect.Eq ()->GetFrequencies (), effect.Eq ()->GetGains (), effect.Eq ()->GetPresets (), nullptr };
	dialog.show ();
	return app.exec ();
}

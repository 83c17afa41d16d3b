#include "windows/mwproxy.h"

namespace Velnor
{
	MWProxy::MWProxy (MainWindow *window, QObject *parent)
	: QObject { parent }
	, Window_ { window }
	{
	}

	MainWindow* MWProxy::GetMainWindow () const
	{
		return Window_;
	}
}

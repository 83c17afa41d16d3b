#pragma once

#include <QtPlugin>
#include <interfaces/interfaceids.h>

class QDragMoveEvent;
class QDropEvent;
class QMimeData;

namespace Velnor
{
	/** A tab page that takes part in drag and drop through its tab's header.
	 *
	 * The tab bar calls these and does not look at what they do to the event.
	 */
	class IDNDTab
	{
	public:
		virtual ~IDNDTab () {}

		/** Fills the data of a drag that starts on the tab's header with Shift (any modifier but Ctrl alone). */
		virtual void FillMimeData (QMimeData *data) = 0;

		/** A drag moves over the tab's header. */
		virtual void HandleDragEnter (QDragMoveEvent *event) = 0;

		/** Something other than a tab being reordered is dropped on the tab's header. */
		virtual void HandleDrop (QDropEvent *event) = 0;
	};
}

Q_DECLARE_INTERFACE (Velnor::IDNDTab, VELNOR_IID_IDNDTAB)

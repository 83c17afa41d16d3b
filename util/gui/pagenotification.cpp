/*
 * Inserts a bar into the vertical layout that holds a page, and throws if there is no such layout.
 */
#include "pagenotification.h"
#include <stdexcept>
#include <QVBoxLayout>

namespace Velnor::Util
{
	namespace
	{
		QVBoxLayout* GetParentLayout (QWidget *page)
		{
			const auto parent = page ? page->parentWidget () : nullptr;
			const auto layout = parent ? qobject_cast<QVBoxLayout*> (parent->layout ()) : nullptr;
			if (!layout)
				throw std::runtime_error { "Passed parent object has no QVBoxLayout" };
			return layout;
		}
	}

	PageNotification::PageNotification (QWidget *page)
	: QWidget { page }
	{
		const auto layout = GetParentLayout (page);
		// Requires the page itself to be in that layout: otherwise indexOf gives -1 and the bar
		// lands at the top.
		layout->insertWidget (layout->indexOf (page) + 1, this);
	}
}

#pragma once

#include <QObject>

namespace Velnor
{
	class IconThemeEngine;

	/** Gives the children added to a managed widget later, and their own children,
	 * their icons.
	 */
	class ChildActionEventFilter : public QObject
	{
		Q_OBJECT

		IconThemeEngine& Engine_;
	public:
		ChildActionEventFilter (IconThemeEngine& engine, QObject *parent);
	protected:
		bool eventFilter (QObject *object, QEvent *event) override;
	};
}

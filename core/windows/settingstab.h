#pragma once

#include <QWidget>

namespace Velnor
{
	/** The settings dashboard tab.
	 */
	class SettingsTab : public QWidget
	{
		Q_OBJECT

		QObject *Shown_ = nullptr;
	public:
		explicit SettingsTab (QWidget *parent = nullptr);

		QObject* GetShownPlugin () const;
	public slots:
		void showSettingsFor (QObject *plugin);
	signals:
		void remove (QWidget *tab);
	};
}

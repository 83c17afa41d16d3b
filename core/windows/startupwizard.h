#pragma once

#include <functional>
#include <QList>
#include <QMap>
#include <QWizard>

namespace Velnor
{
	/** The pages plug-ins offer through IStartupWizard, gathered in one wizard that
	 * shows itself when there are any and deletes itself when it is done.
	 */
	class StartupWizard : public QWizard
	{
		Q_OBJECT
	public:
		enum Type
		{
			Basic,
			Advanced
		};
		Q_ENUM (Type)
	private:
		QList<QWizardPage*> Pages_;
		QMap<QWizardPage*, int> PageIds_;
		int TypeChoicePageId_ = -10;
		Type Type_ = Basic;
		const std::function<void ()> Restart_;
	public:
		/** Gathers the pages of those of the plug-ins that implement IStartupWizard;
		 * restart is called when an accepted page asked for it.
		 */
		StartupWizard (const QList<QObject*>& plugins, std::function<void ()> restart, QWidget *parent);

		int nextId () const override;
	private:
		void InstallPages ();
	private slots:
		void handleTypeChanged (Velnor::StartupWizard::Type type);
		void dropSkippedPages ();
		void handleAccepted ();
		void handleRejected ();
	};
}

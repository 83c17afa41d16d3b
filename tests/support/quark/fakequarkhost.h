#pragma once

#include <memory>
#include <QList>
#include <QQmlError>
#include <interfaces/iquarkcomponentprovider.h>

class QQuickView;
class QQuickItem;

namespace Velnor::TestSupport
{
	/** The panel that shows quarks: loads a component's document into a
	 * QQuickView whose root context holds the component's objects and values
	 * and whose engine has its image providers.
	 */
	class FakeQuarkHost
	{
		std::unique_ptr<QQuickView> View_;
		QList<QQmlError> Errors_;
	public:
		FakeQuarkHost ();
		~FakeQuarkHost ();

		/** Loads the component; true when the document loaded without errors.
		 */
		bool Load (const QuarkComponent& component);

		QQuickView* GetView () const;
		QQuickItem* GetRootItem () const;

		/** The errors of the last Load () and of the view since.
		 */
		QList<QQmlError> GetErrors () const;
		QString GetErrorsText () const;

		/** Copies the built document share/qml5/<document> of the program's directory to
		 * share/qml5/<document> beside the running program, where Util::GetSysPath looks;
		 * gives the copy's path, or an empty string.
		 */
		static QString InstallDocument (const QString& document);
	};
}

#pragma once

#include <memory>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QUrl>
#include <QVariant>
#include <QtPlugin>
#include <interfaces/interfaceids.h>

class QQmlImageProviderBase;

namespace Velnor
{
	/** A small QML panel (a quark) that a quark host loads and shows.
	 */
	struct QuarkComponent
	{
		/** The QML document of the quark; empty when it is not installed. */
		QUrl Url_;

		/** Objects the host puts into the quark's QML context; not owned. */
		QList<QPair<QString, QObject*>> ContextProps_;

		/** Objects owned by the component: the destructor deletes them. */
		QList<QPair<QString, QObject*>> OwnedProps_;

		/** Named values for the quark's QML context. */
		QList<QPair<QString, QVariant>> StaticProps_;

		/** Image providers for the quark's engine, by provider name; not owned. */
		QList<QPair<QString, QQmlImageProviderBase*>> ImageProviders_;

		QuarkComponent () = default;

		explicit QuarkComponent (const QUrl& url)
		: Url_ { url }
		{
		}

		QuarkComponent (const QuarkComponent&) = delete;
		QuarkComponent& operator= (const QuarkComponent&) = delete;

		~QuarkComponent ()
		{
			for (const auto& pair : OwnedProps_)
				delete pair.second;
		}
	};

	using QuarkComponent_ptr = std::shared_ptr<QuarkComponent>;
	using QuarkComponents_t = QList<QuarkComponent_ptr>;

	/** A plug-in that offers quarks to quark hosts.
	 */
	class IQuarkComponentProvider
	{
	public:
		virtual ~IQuarkComponentProvider () {}

		virtual QuarkComponents_t GetComponents () const = 0;
	};
}

Q_DECLARE_INTERFACE (Velnor::IQuarkComponentProvider, VELNOR_IID_IQUARKCOMPONENTPROVIDER)

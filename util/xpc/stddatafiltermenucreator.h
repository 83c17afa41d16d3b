#pragma once

#include <QByteArray>
#include <QObject>
#include <QVariant>
#include "xpcconfig.h"

class QMenu;

namespace Velnor
{
	class IEntityManager;
}

namespace Velnor::Util
{
	/** Fills a menu with the variants of the data filters that accept the
	 * data; picking an entry sends the data to that filter.
	 *
	 * The creator is a child of the menu and dies with it.
	 */
	class UTIL_XPC_API StdDataFilterMenuCreator : public QObject
	{
		IEntityManager * const EntityMgr_;
		QByteArray ChosenPlugin_;
		QByteArray ChosenVariant_;
	public:
		StdDataFilterMenuCreator (const QVariant& data, IEntityManager *entityManager, QMenu *menu);

		/** The unique ID of the plug-in of the last picked entry, or empty.
		 */
		const QByteArray& GetChosenPlugin () const;

		/** The ID of the last picked variant, or empty.
		 */
		const QByteArray& GetChosenVariant () const;
	};
}

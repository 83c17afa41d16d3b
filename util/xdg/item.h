#pragma once

#include <QDebug>
#include <QHash>
#include <QIcon>
#include <QString>
#include <QStringList>
#include <interfaces/core/icoreproxy.h>
#include "itemtypes.h"
#include "xdgconfig.h"

namespace Velnor::Util::XDG
{
	/** One desktop entry: an application, a link or a directory.
	 */
	class UTIL_XDG_API Item
	{
		QHash<QString, QString> Name_;
		QHash<QString, QString> GenericName_;
		QHash<QString, QString> Comment_;

		QStringList Categories_;

		QString Command_;
		QString WorkingDirectory_;

		QString IconName_;
		QIcon Icon_;

		bool IsHidden_ = false;

		Type Type_ = Type::Other;
	public:
		/** Reads the "Desktop Entry" group of the file.
		 *
		 * Throws std::runtime_error when the file cannot be opened.
		 */
		static Item_ptr FromDesktopFile (const QString& path);

		bool IsValid () const;
		bool IsHidden () const;

		QString GetName (const QString& lang) const;
		QString GetGenericName (const QString& lang) const;
		QString GetComment (const QString& lang) const;

		QStringList GetCategories () const;
		QString GetCommand () const;
		QString GetWorkingDirectory () const;

		/** The identity of the item among those of a finder: its command.
		 */
		QString GetPermanentID () const;

		QString GetIconName () const;
		QIcon GetIcon () const;
		void SetIcon (const QIcon& icon);

		Type GetType () const;

		/** Starts the application or opens the link.
		 */
		void Execute (ICoreProxy_ptr proxy) const;

		QDebug DebugPrint (QDebug stream) const;

		friend UTIL_XDG_API bool operator== (const Item&, const Item&);
	};

	UTIL_XDG_API bool operator== (const Item&, const Item&);
	UTIL_XDG_API bool operator!= (const Item&, const Item&);

	UTIL_XDG_API QDebug operator<< (QDebug stream, const Item& item);
}

/*
 * Abstract interface that translates between tag names and IDs, and between tag text and lists of
 * either.
 */
#pragma once

#include <QString>
#include <QStringList>
#include <QtPlugin>
#include <interfaces/interfaceids.h>

class QAbstractItemModel;
class QObject;

namespace Velnor
{
	/** The core's dictionary of tags. The object of GetQObject () emits
	 * tagsUpdated (QStringList) with all tag names.
	 */
	class ITagsManager
	{
	public:
		virtual ~ITagsManager () {}

		/* Not const, unlike GetTag (), so an implementation may change the dictionary during the
		   lookup. */
		virtual QString GetID (const QString& name) = 0;
		virtual QString GetTag (const QString& id) const = 0;
		virtual QStringList GetAllTags () const = 0;
		virtual QStringList Split (const QString& text) const = 0;
		virtual QStringList SplitToIDs (const QString& text) = 0;
		virtual QString Join (const QStringList& names) const = 0;
		virtual QString JoinIDs (const QStringList& ids) const = 0;
		virtual QAbstractItemModel* GetModel () = 0;
		virtual QObject* GetQObject () = 0;
	};
}

/* Stays outside the namespace because the macro specialises Qt's global templates for
   qobject_cast. */
Q_DECLARE_INTERFACE (Velnor::ITagsManager, VELNOR_IID_ITAGSMANAGER)

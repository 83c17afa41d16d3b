/*
 * Offers the data filters for a piece of data as menu entries and records the one picked. The
 * constructor builds one request entity, asks the entity manager who could handle it and adds
 * entries for each filter that has variants. A triggered entry sends its own copy of the request
 * to its plug-in and then sets the two IDs that the getters return.
 */
#include "stddatafiltermenucreator.h"
#include <QAction>
#include <QMenu>
#include <QtDebug>
#include <interfaces/idatafilter.h>
#include <interfaces/iinfo.h>
#include <interfaces/core/ientitymanager.h>
#include <util/sll/slotclosure.h>
#include "util.h"
#include <util/util/signature.h>

namespace Velnor::Util
{
	namespace
	{
		const QString DataFilterKey = QStringLiteral ("DataFilter");
	}

	StdDataFilterMenuCreator::StdDataFilterMenuCreator (const QVariant& data, IEntityManager *entityManager, QMenu *menu)
	: QObject { menu }
	, EntityMgr_ { entityManager }
	{
		if (!EntityMgr_ || !menu)
		{
			qWarning () << VELNOR_FUNC_INFO
					<< "null entity manager or menu"
					<< EntityMgr_
					<< menu;
			return;
		}

		auto entity = MakeEntity (data,
				QString (),
				HandleOnly | UserAction,
				QStringLiteral ("x-velnor/data-filter-request"));

		const auto addEntry = [this, &entity] (QMenu *target, QObject *plugin, const IDataFilter::FilterVariant& variant)
		{
			const auto action = target->addAction (variant.Icon_, variant.Name_);
			// The closure runs long after the constructor's locals are gone, so it captures
			// copies; it is mutable because it writes the variant ID into its entity.
			new SlotClosure<DeleteLaterPolicy>
			{
				[this, entity, plugin, variant] () mutable
				{
					entity.Additional_ [DataFilterKey] = variant.ID_;
					EntityMgr_->HandleEntity (entity, plugin);

					const auto info = qobject_cast<IInfo*> (plugin);
					// Without IInfo this stays empty although an entry was picked; the variant ID
					// is set either way.
					ChosenPlugin_ = info ? info->GetUniqueID () : QByteArray ();
					ChosenVariant_ = variant.ID_;
				},
				action,
				SIGNAL (triggered ()),
				action
			};
		};

		for (const auto object : EntityMgr_->GetPossibleHandlers (entity))
		{
			if (!object)
				continue;

			const auto filter = qobject_cast<IDataFilter*> (object);
			if (!filter)
				continue;

			const auto& variants = filter->GetFilterVariants ();
			if (variants.isEmpty ())
				continue;

			// A single variant goes straight into the menu under its own name, and the filter's
			// verb is not shown; two or more get a submenu titled with the verb.
			if (variants.size () == 1)
			{
				addEntry (menu, object, variants.first ());
				continue;
			}

			const auto info = qobject_cast<IInfo*> (object);
			const auto submenu = menu->addMenu (filter->GetFilterVerb ());
			if (info)
				submenu->setIcon (info->GetIcon ());
			for (const auto& variant : variants)
				addEntry (submenu, object, variant);
		}
	}

	const QByteArray& StdDataFilterMenuCreator::GetChosenPlugin () const
	{
		return ChosenPlugin_;
	}

	const QByteArray& StdDataFilterMenuCreator::GetChosenVariant () const
	{
		return ChosenVariant_;
	}
}

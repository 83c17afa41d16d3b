/*
 * Passes dropped data to a data filter and remembers the choice separately for images and texts.
 * With a menu the user picks from it; without one the remembered filter runs at once, and a list
 * dialog asks if that filter is not on offer. Both ways of choosing end in Remember, whose two
 * settings the next drop without a menu reads.
 */
#include "quarkproxy.h"
#include <QCursor>
#include <QImage>
#include <QInputDialog>
#include <QMenu>
#include <QtDebug>
#include <interfaces/idatafilter.h>
#include <interfaces/ientityhandler.h>
#include <interfaces/iinfo.h>
#include <interfaces/core/ientitymanager.h>
#include <util/util/signature.h>
#include <util/xpc/stddatafiltermenucreator.h>
#include <util/xpc/util.h>
#include "xmlsettingsmanager.h"

namespace Velnor::Lumbrick
{
	namespace
	{
		// Entities may outlive this module: their texts are not QStringLiterals.
		const QString RequestMime = QString::fromLatin1 ("x-velnor/data-filter-request");
		const QString DataFilterKey = QString::fromLatin1 ("DataFilter");

		// The kind completes the property name: "Image" gives "PrevHandlerImage", and VariantKey
		// gives "PrevVariantImage".
		QByteArray HandlerKey (const QByteArray& kind)
		{
			return "PrevHandler" + kind;
		}

		QByteArray VariantKey (const QByteArray& kind)
		{
			return "PrevVariant" + kind;
		}
	}

	QuarkProxy::QuarkProxy (const ICoreProxy_ptr& proxy, XmlSettingsManager& settings)
	: Proxy_ { proxy }
	, Settings_ { settings }
	{
		Settings_.RegisterObject ("HoverTimeout", this, "hoverTimeoutChanged");
	}

	int QuarkProxy::GetHoverTimeout () const
	{
		return Settings_.property ("HoverTimeout").toInt ();
	}

	QByteArray QuarkProxy::GetKind (const QVariant& data)
	{
		// Whatever cannot become an image counts as text, so there are just two sets of remembered
		// settings.
		return data.canConvert<QImage> () ? "Image" : "Text";
	}

	void QuarkProxy::handle (const QVariant& data, bool menu)
	{
		const auto& kind = GetKind (data);
		if (menu)
			HandleWithMenu (data, kind);
		else
			HandleRemembered (data, kind);
	}

	void QuarkProxy::HandleWithMenu (const QVariant& data, const QByteArray& kind)
	{
		QMenu menu;
		const auto creator = new Util::StdDataFilterMenuCreator { data, Proxy_->GetEntityManager (), &menu };
		// An empty menu would only flash: there is nothing to choose and nothing to remember.
		if (menu.actions ().isEmpty ())
			return;

		menu.exec (QCursor::pos ());
		Remember (creator->GetChosenPlugin (), creator->GetChosenVariant (), kind);
	}

	// Goes through the variants of all possible handlers and runs the remembered one as soon as it
	// turns up. The others are collected on the way, ready for the dialog if there is no match.
	void QuarkProxy::HandleRemembered (const QVariant& data, const QByteArray& kind)
	{
		const auto& prevPlugin = Settings_.property (HandlerKey (kind).constData ()).toByteArray ();
		const auto& prevVariant = Settings_.property (VariantKey (kind).constData ()).toByteArray ();

		auto entity = Util::MakeEntity (data, {}, NoTaskParameters, RequestMime);

		QStringList texts;
		QList<VarInfo> offers;
		for (const auto object : Proxy_->GetEntityManager ()->GetPossibleHandlers (entity))
		{
			const auto filter = qobject_cast<IDataFilter*> (object);
			const auto handler = qobject_cast<IEntityHandler*> (object);
			const auto info = qobject_cast<IInfo*> (object);
			// The dialog path casts the chosen object again without a check, so only objects with
			// all three interfaces may be offered.
			if (!filter || !handler || !info)
				continue;

			const auto& id = info->GetUniqueID ();
			const auto& verb = filter->GetFilterVerb ();
			for (const auto& variant : filter->GetFilterVariants ())
			{
				// Plug-in and variant must both match, as a variant id alone need not be unique
				// among plug-ins. An empty plug-in id means that nothing is remembered.
				if (!prevPlugin.isEmpty () && id == prevPlugin && variant.ID_ == prevVariant)
				{
					entity.Additional_ [DataFilterKey] = variant.ID_;
					handler->Handle (entity);
					return;
				}

				const auto& text = verb + ": " + variant.Name_;
				// Both lists grow together, so a position in the texts is also the position of its
				// offer.
				texts << text;
				offers.append ({ text, object, variant.ID_ });
			}
		}

		HandleVariantsDialog (entity, texts, offers, kind);
	}

	void QuarkProxy::HandleVariantsDialog (Entity entity, const QStringList& texts,
			const QList<VarInfo>& offers, const QByteArray& kind)
	{
		if (offers.isEmpty ())
			return;

		bool ok = false;
		const auto& chosen = QInputDialog::getItem (nullptr,
				tr ("Handle text"),
				tr ("Select the data filter to handle the dropped text:"),
				texts,
				0,
				false,
				&ok);
		if (!ok)
			return;

		const auto index = texts.indexOf (chosen);
		if (index < 0)
		{
			qWarning () << VELNOR_FUNC_INFO
					<< "cannot find"
					<< index;
			return;
		}

		const auto& offer = offers.at (index);
		// The entity is this function's own copy, so the chosen variant can be written into it
		// before it is handled.
		entity.Additional_ [DataFilterKey] = offer.Variant_;
		qobject_cast<IEntityHandler*> (offer.Handler_)->Handle (entity);

		Remember (qobject_cast<IInfo*> (offer.Handler_)->GetUniqueID (), offer.Variant_, kind);
	}

	void QuarkProxy::Remember (const QByteArray& plugin, const QByteArray& variant, const QByteArray& kind)
	{
		Settings_.setProperty (HandlerKey (kind).constData (), plugin);
		Settings_.setProperty (VariantKey (kind).constData (), variant);
	}
}

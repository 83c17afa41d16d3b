#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QStringList>
#include <QVariant>
#include <interfaces/core/icoreproxy.h>
#include <interfaces/structures.h>

namespace Velnor::Lumbrick
{
	class XmlSettingsManager;

	/** Hands data dropped onto the quark to a data filter: the one chosen
	 * last time for that kind of data, or one the user picks.
	 */
	class QuarkProxy : public QObject
	{
		Q_OBJECT
		Q_PROPERTY (int hoverTimeout READ GetHoverTimeout NOTIFY hoverTimeoutChanged)

		const ICoreProxy_ptr Proxy_;
		XmlSettingsManager& Settings_;
	public:
		/** One offer of the variants dialog.
		 */
		struct VarInfo
		{
			QString Text_;
			QObject *Handler_;
			QByteArray Variant_;
		};

		QuarkProxy (const ICoreProxy_ptr& proxy, XmlSettingsManager& settings);

		int GetHoverTimeout () const;

		/** "Image" for data that converts to an image, else "Text".
		 */
		static QByteArray GetKind (const QVariant& data);
	public slots:
		void handle (const QVariant& data, bool menu);
	private:
		void HandleWithMenu (const QVariant& data, const QByteArray& kind);
		void HandleRemembered (const QVariant& data, const QByteArray& kind);
		void HandleVariantsDialog (Entity entity, const QStringList& texts,
				const QList<VarInfo>& offers, const QByteArray& kind);
		void Remember (const QByteArray& plugin, const QByteArray& variant, const QByteArray& kind);
	signals:
		void hoverTimeoutChanged ();
	};
}

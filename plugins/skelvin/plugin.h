/*
 * Sends the user's language preferences with web requests. InitSettings creates the settings, the
 * dialog and the widget that edits them, and hookNAMCreateRequest then puts the widget's locale
 * string into the Accept-Language header of http and https requests. Until the widget exists, the
 * hook leaves requests as they are.
 */
#pragma once

#include <memory>
#include <QNetworkAccessManager>
#include <QObject>
#include <QPointer>
#include <interfaces/core/ihookproxy.h>
#include <interfaces/ihavesettings.h>
#include <interfaces/iinfo.h>
#include <interfaces/iplugin2.h>

namespace Velnor::Skelvin
{
	class AcceptLangWidget;
	class XmlSettingsManager;

	class Plugin : public QObject
				 , public IInfo
				 , public IPlugin2
				 , public IHaveSettings
	{
		Q_OBJECT
		Q_PLUGIN_METADATA (IID "org.Velnor.Skelvin")
		Q_INTERFACES (Velnor::IInfo Velnor::IPlugin2 Velnor::IHaveSettings)

		std::unique_ptr<XmlSettingsManager> Settings_;
		// The destructor resets this before Settings_ goes, as the dialog was given a plain
		// pointer to those settings.
		XmlSettingsDialog_ptr XmlSettingsDialog_;
		// Owned by the settings dialog.
		QPointer<AcceptLangWidget> Widget_;
	public:
		/** The settings description; another one is for tests. */
		static const QString SettingsDescription;

		Plugin ();
		~Plugin () override;

		void Init (ICoreProxy_ptr proxy) override;
		void SecondInit () override;
		void Release () override;
		QByteArray GetUniqueID () const override;
		QString GetName () const override;
		QString GetInfo () const override;
		QIcon GetIcon () const override;

		QSet<QByteArray> GetPluginClasses () const override;

		XmlSettingsDialog_ptr GetSettingsDialog () const override;

		/** Sets up the settings from the description (Init uses SettingsDescription). */
		void InitSettings (const QString& description);

		// Null if InitSettings threw, since the widget is stored last.
		AcceptLangWidget* GetAcceptLangWidget () const;
	public slots:
		void hookNAMCreateRequest (Velnor::IHookProxy_ptr proxy,
				QNetworkAccessManager *manager,
				QNetworkAccessManager::Operation *op,
				QIODevice **dev);
	};
}

/*
 * Declares the plugin object that other plugins find through ISpellCheckProvider and ask for
 * checkers. Init fills its members; until then the getters for the manager, the settings and the
 * dialog return null.
 */
#pragma once

#include <memory>
#include <QObject>
#include <interfaces/iinfo.h>
#include <interfaces/ihavesettings.h>
#include <interfaces/ispellcheckprovider.h>

namespace Velnor::Wendmark
{
	class KnownDictsManager;
	class XmlSettingsManager;

	class Plugin : public QObject
				 , public IInfo
				 , public IHaveSettings
				 , public ISpellCheckProvider
	{
		Q_OBJECT
		Q_PLUGIN_METADATA (IID "org.Velnor.Wendmark")
		Q_INTERFACES (Velnor::IInfo Velnor::IHaveSettings Velnor::ISpellCheckProvider)

		ICoreProxy_ptr Proxy_;
		/* Declared before the dialog, which is registered with it, and referred to by the manager. */
		std::unique_ptr<XmlSettingsManager> Settings_;
		/* Shared, because GetSettingsDialog hands out further owners. */
		XmlSettingsDialog_ptr XmlSettingsDialog_;
		/* Owned through the QObject parent set in Init, not by this pointer. */
		KnownDictsManager *KnownMgr_ = nullptr;
	public:
		Plugin ();
		~Plugin () override;

		void Init (ICoreProxy_ptr proxy) override;
		void SecondInit () override;
		void Release () override;
		QByteArray GetUniqueID () const override;
		QString GetName () const override;
		QString GetInfo () const override;
		QIcon GetIcon () const override;

		XmlSettingsDialog_ptr GetSettingsDialog () const override;

		ISpellChecker_ptr CreateSpellChecker () override;

		KnownDictsManager* GetKnownDictsManager () const;
		XmlSettingsManager* GetSettingsManager () const;
	public slots:
		void handlePushButtonClicked (const QString& name);
	};
}

#pragma once

/* Identifiers of the plug-in interfaces and plug-in classes, each written once here.
 *
 * Interface identifiers are what Q_DECLARE_INTERFACE declares and what qobject_cast and
 * qt_metacast answer; they are macros because moc reads Q_DECLARE_INTERFACE's literal.
 * Code that has the interface type uses qobject_interface_iid<I*> () instead; the
 * identifiers of interfaces that have no header yet are for qt_metacast queries.
 */

#define VELNOR_IID_IACTIONSEXPORTER "org.Morvane.Velnor.IActionsExporter/1.0"
#define VELNOR_IID_ICOLORTHEMEMANAGER "org.Morvane.Velnor.IColorThemeManager/1.0"
#define VELNOR_IID_ICOREPROXY "org.Morvane.Velnor.ICoreProxy/1.0"
#define VELNOR_IID_CUMBREL_ISTORAGEACCOUNT "org.Morvane.Velnor.Cumbrel.IStorageAccount/1.0"
#define VELNOR_IID_CUMBREL_ISTORAGEPLUGIN "org.Morvane.Velnor.Cumbrel.IStoragePlugin/1.0"
#define VELNOR_IID_CUMBREL_ISUPPORTFILELISTINGS "org.Morvane.Velnor.Cumbrel.ISupportFileListings/1.0"
#define VELNOR_IID_IDATAFILTER "org.Morvane.Velnor.IDataFilter/1.0"
#define VELNOR_IID_IDNDTAB "org.Morvane.Velnor.IDNDTab/1.0"
#define VELNOR_IID_IDOWNLOAD "org.Morvane.Velnor.IDownload/1.0"
#define VELNOR_IID_IENTITYHANDLER "org.Morvane.Velnor.IEntityHandler/1.0"
#define VELNOR_IID_IENTITYMANAGER "org.Morvane.Velnor.IEntityManager/1.0"
#define VELNOR_IID_IFINDER "org.Morvane.Velnor.IFinder/1.0"
#define VELNOR_IID_IHAVEDIAGINFO "org.Morvane.Velnor.IHaveDiagInfo/1.0"
#define VELNOR_IID_IHAVERECOVERABLETABS "org.Morvane.Velnor.IHaveRecoverableTabs/1.0"
#define VELNOR_IID_IHAVESETTINGS "org.Morvane.Velnor.IHaveSettings/1.0"
#define VELNOR_IID_IHAVESHORTCUTS "org.Morvane.Velnor.IHaveShortcuts/1.0"
#define VELNOR_IID_IHAVETABS "org.Morvane.Velnor.IHaveTabs/1.0"
#define VELNOR_IID_IICONTHEMEMANAGER "org.Velnor.IIconThemeManager/1.0"
#define VELNOR_IID_IINFO "org.Morvane.Velnor.IInfo/1.0"
#define VELNOR_IID_IJOBHOLDER "org.Morvane.Velnor.IJobHolder/1.0"
#define VELNOR_IID_IMWPROXY "org.Morvane.Velnor.IMWProxy/1.0"
#define VELNOR_IID_IPERSISTENTSTORAGEPLUGIN "org.Velnor.IPersistentStoragePlugin/1.0"
#define VELNOR_IID_IPLUGIN2 "org.Morvane.Velnor.IPlugin2/1.0"
#define VELNOR_IID_IPLUGINADAPTOR "org.Morvane.Velnor.IPluginAdaptor/1.0"
#define VELNOR_IID_IPLUGINREADY "org.Morvane.Velnor.IPluginReady/1.0"
#define VELNOR_IID_IPLUGINSMANAGER "org.Morvane.Velnor.IPluginsManager/1.0"
#define VELNOR_IID_IQUARKCOMPONENTPROVIDER "org.Morvane.Velnor.IQuarkComponentProvider/1.0"
#define VELNOR_IID_IRECOVERABLETAB "org.Morvane.Velnor.IRecoverableTab/1.0"
#define VELNOR_IID_ISPELLCHECKER "org.Velnor.ISpellChecker/1.0"
#define VELNOR_IID_ISPELLCHECKPROVIDER "org.Velnor.ISpellCheckProvider/1.0"
#define VELNOR_IID_SORNEL_IFILTERPLUGIN "org.Velnor.SORNEL.IFilterPlugin/1.0"
#define VELNOR_IID_SORNEL_ISORNELPLUGIN "org.Velnor.SORNEL.ISornelPlugin/1.0"
#define VELNOR_IID_ISHORTCUTPROXY "org.Morvane.Velnor.IShortcutProxy/1.0"
#define VELNOR_IID_ISTARTUPWIZARD "org.Morvane.Velnor.IStartupWizard/1.0"
#define VELNOR_IID_ISUMMARYREPRESENTATION "org.Morvane.Velnor.ISummaryRepresentation/1.0"
#define VELNOR_IID_ITABWIDGET "org.Morvane.Velnor.ITabWidget/1.0"
#define VELNOR_IID_ITAGSMANAGER "org.Morvane.Velnor.ITagsManager/1.0"
#define VELNOR_IID_IWEBFILESTORAGE "org.Morvane.Velnor.IWebFileStorage/1.0"
#define VELNOR_IID_MIRVAST_IBROWSERWIDGET "org.Morvane.Velnor.Mirvast.IBrowserWidget/1.0"
#define VELNOR_IID_MIRVAST_IPROXYOBJECT "org.Morvane.Velnor.Mirvast.IProxyObject/1.0"
#define VELNOR_IID_MEDIA_IALBUMARTPROVIDER "org.Velnor.Media.IAlbumArtProvider/1.0"
#define VELNOR_IID_MEDIA_IARTISTBIOFETCHER "org.Velnor.Media.IArtistBioFetcher/1.0"
#define VELNOR_IID_MEDIA_IAUDIOSCROBBLER "org.Velnor.Media.IAudioScrobbler/1.0"
#define VELNOR_IID_MEDIA_IDISCOGRAPHYPROVIDER "org.Velnor.Media.IDiscographyProvider/1.0"
#define VELNOR_IID_MEDIA_IPENDINGALBUMART "org.Velnor.Media.IPendingAlbumArt/1.0"
#define VELNOR_IID_MEDIA_IPENDINGARTISTBIO "org.Velnor.Media.IPendingArtistBio/1.0"
#define VELNOR_IID_MEDIA_IPENDINGDISCO "org.Velnor.Media.IPendingDisco/1.0"

/* Plug-in classes: what IPlugin2::GetPluginClasses names and
 * IPluginReady::GetExpectedPluginClasses accepts.
 */

/** Sub-plug-ins of the core itself, handed to the core's hook relay. */
#define VELNOR_PLUGINCLASS_CORE "org.Velnor.Core.Plugins/1.0"
/** Storage back-ends of the network-storage host. */
#define VELNOR_PLUGINCLASS_CUMBREL_STORAGE "org.Velnor.Plugins.Cumbrel.Plugins.IStoragePlugin"
/** Extensions of the web browser. */
#define VELNOR_PLUGINCLASS_MIRVAST "org.Velnor.Mirvast.Plugins/1.0"
#define VELNOR_PLUGINCLASS_TOLVEK_GENERAL "org.Velnor.Plugins.Tolvek.Plugins.IGeneralPlugin"
#define VELNOR_PLUGINCLASS_TOLVEK_PROTOCOL "org.Velnor.Plugins.Tolvek.Plugins.IProtocolPlugin"
/** Sub-plug-ins of the media player: general ones and providers of audio filters. */
#define VELNOR_PLUGINCLASS_SORNEL_GENERAL "org.Velnor.SORNEL.General"
#define VELNOR_PLUGINCLASS_SORNEL_FILTERSPROVIDER "org.Velnor.SORNEL.FiltersProvider"

// The texts of the comparison and report section, one row per language.
import type { LangCode } from '../../i18n';

export interface ProfileToolTexts {
  heading: string;
  notBenchmark: string;
  profiles: string;
  profileDetail: string;
  reports: string;
  reportDetail: string;
}

export interface ComparisonTexts {
  profileA: string;
  profileB: string;
  compareButton: string;
  working: string;
  inBoth: string;
  onlyA: string;
  onlyB: string;
  emptyGroup: string;
  needTwo: string;
  includeComparison: string;
  previewButton: string;
  exportMarkdown: string;
  reportSaved: string;
  hidePreview: string;
  unrecognized: string;
  privacyNote: string;
  englishOnly: string;
  choosePlaceholder: string;
  previewFirst: string;
}

export const profileToolTexts: Readonly<Record<LangCode, ProfileToolTexts>> = {
  en: {
    heading: 'Profile tools',
    notBenchmark: 'These tools document settings. They do not measure or claim performance gains.',
    profiles: 'Compare saved profiles',
    profileDetail:
      'Put two saved profiles side by side. See shared settings and the differences before choosing one.',
    reports: 'Portable tuning reports',
    reportDetail:
      'Preview and export a Markdown report of your recorded settings, with an optional profile comparison. You choose what to share.',
  },
  it: {
    heading: 'Strumenti dei profili',
    notBenchmark: 'Questi strumenti documentano le impostazioni. Non misurano né promettono miglioramenti di prestazioni.',
    profiles: 'Confronta i profili salvati',
    profileDetail:
      'Metti a confronto due profili salvati. Vedi le impostazioni in comune e le differenze prima di sceglierne uno.',
    reports: 'Report di ottimizzazione portabili',
    reportDetail:
      'Visualizza ed esporta un report Markdown delle impostazioni registrate, con un confronto facoltativo tra profili. Decidi tu cosa condividere.',
  },
  fr: {
    heading: 'Outils de profils',
    notBenchmark: 'Ces outils documentent des réglages. Ils ne mesurent ni ne promettent de gains de performances.',
    profiles: 'Comparer les profils enregistrés',
    profileDetail:
      'Placez deux profils enregistrés côte à côte. Voyez les réglages communs et les différences avant d’en choisir un.',
    reports: 'Rapports de réglage portables',
    reportDetail:
      'Prévisualisez et exportez un rapport Markdown de vos réglages enregistrés, avec une comparaison de profils facultative. Vous choisissez ce que vous partagez.',
  },
  es: {
    heading: 'Herramientas de perfiles',
    notBenchmark: 'Estas herramientas documentan ajustes. No miden ni prometen mejoras de rendimiento.',
    profiles: 'Comparar perfiles guardados',
    profileDetail:
      'Pon dos perfiles guardados uno junto a otro. Mira los ajustes comunes y las diferencias antes de elegir uno.',
    reports: 'Informes de ajustes portátiles',
    reportDetail:
      'Previsualiza y exporta un informe Markdown de tus ajustes registrados, con una comparación de perfiles opcional. Tú eliges qué compartir.',
  },
  de: {
    heading: 'Profilwerkzeuge',
    notBenchmark: 'Diese Werkzeuge dokumentieren Einstellungen. Sie messen keine Leistungsgewinne und versprechen keine.',
    profiles: 'Gespeicherte Profile vergleichen',
    profileDetail:
      'Stellen Sie zwei gespeicherte Profile nebeneinander. Sehen Sie gemeinsame Einstellungen und Unterschiede, bevor Sie eines wählen.',
    reports: 'Portable Tuning-Berichte',
    reportDetail:
      'Zeigen Sie einen Markdown-Bericht Ihrer erfassten Einstellungen an und exportieren Sie ihn, wahlweise mit Profilvergleich. Sie entscheiden, was Sie teilen.',
  },
  pt: {
    heading: 'Ferramentas de perfis',
    notBenchmark: 'Estas ferramentas documentam configurações. Não medem nem prometem ganhos de desempenho.',
    profiles: 'Comparar perfis salvos',
    profileDetail:
      'Coloque dois perfis salvos lado a lado. Veja as configurações em comum e as diferenças antes de escolher um.',
    reports: 'Relatórios de otimização portáteis',
    reportDetail:
      'Visualize e exporte um relatório Markdown das configurações registradas, com uma comparação de perfis opcional. Você escolhe o que compartilhar.',
  },
};

export const comparisonTexts: Readonly<Record<LangCode, ComparisonTexts>> = {
  en: {
    profileA: 'Profile A',
    profileB: 'Profile B',
    compareButton: 'Compare profiles',
    working: 'Working…',
    inBoth: 'In both profiles',
    onlyA: 'Only in A',
    onlyB: 'Only in B',
    emptyGroup: 'No settings in this group.',
    needTwo: 'Save at least two profiles to compare them.',
    includeComparison: 'Include this comparison in the report',
    previewButton: 'Preview report',
    exportMarkdown: 'Export Markdown',
    reportSaved: 'Report saved.',
    hidePreview: 'Hide preview',
    unrecognized: 'Unrecognized settings were excluded',
    privacyNote:
      'The report omits account details, profile names and original registry values. Preview it before sharing.',
    englishOnly: 'Reports are written in English.',
    choosePlaceholder: 'Choose a saved profile',
    previewFirst: 'Preview the report before exporting.',
  },
  it: {
    profileA: 'Profilo A',
    profileB: 'Profilo B',
    compareButton: 'Confronta profili',
    working: 'In corso…',
    inBoth: 'In entrambi i profili',
    onlyA: 'Solo in A',
    onlyB: 'Solo in B',
    emptyGroup: 'Nessuna impostazione in questo gruppo.',
    needTwo: 'Salva almeno due profili per confrontarli.',
    includeComparison: 'Includi questo confronto nel report',
    previewButton: 'Anteprima report',
    exportMarkdown: 'Esporta Markdown',
    reportSaved: 'Report salvato.',
    hidePreview: 'Nascondi anteprima',
    unrecognized: 'Le impostazioni non riconosciute sono state escluse',
    privacyNote:
      'Il report omette i dati dell’account, i nomi dei profili e i valori originali del registro. Guardane l’anteprima prima di condividerlo.',
    englishOnly: 'I report sono scritti in inglese.',
    choosePlaceholder: 'Scegli un profilo salvato',
    previewFirst: 'Visualizza l’anteprima del report prima di esportarlo.',
  },
  fr: {
    profileA: 'Profil A',
    profileB: 'Profil B',
    compareButton: 'Comparer les profils',
    working: 'En cours…',
    inBoth: 'Dans les deux profils',
    onlyA: 'Seulement dans A',
    onlyB: 'Seulement dans B',
    emptyGroup: 'Aucun réglage dans ce groupe.',
    needTwo: 'Enregistrez au moins deux profils pour les comparer.',
    includeComparison: 'Inclure cette comparaison dans le rapport',
    previewButton: 'Prévisualiser le rapport',
    exportMarkdown: 'Exporter en Markdown',
    reportSaved: 'Rapport enregistré.',
    hidePreview: 'Masquer l’aperçu',
    unrecognized: 'Des réglages non reconnus ont été exclus',
    privacyNote:
      'Le rapport omet les données du compte, les noms des profils et les valeurs d’origine du registre. Prévisualisez-le avant de le partager.',
    englishOnly: 'Les rapports sont rédigés en anglais.',
    choosePlaceholder: 'Choisissez un profil enregistré',
    previewFirst: 'Prévisualisez le rapport avant de l’exporter.',
  },
  es: {
    profileA: 'Perfil A',
    profileB: 'Perfil B',
    compareButton: 'Comparar perfiles',
    working: 'Procesando…',
    inBoth: 'En ambos perfiles',
    onlyA: 'Solo en A',
    onlyB: 'Solo en B',
    emptyGroup: 'No hay ajustes en este grupo.',
    needTwo: 'Guarda al menos dos perfiles para compararlos.',
    includeComparison: 'Incluir esta comparación en el informe',
    previewButton: 'Previsualizar informe',
    exportMarkdown: 'Exportar Markdown',
    reportSaved: 'Informe guardado.',
    hidePreview: 'Ocultar vista previa',
    unrecognized: 'Se excluyeron ajustes no reconocidos',
    privacyNote:
      'El informe omite los datos de la cuenta, los nombres de los perfiles y los valores originales del registro. Revísalo antes de compartirlo.',
    englishOnly: 'Los informes se escriben en inglés.',
    choosePlaceholder: 'Elige un perfil guardado',
    previewFirst: 'Previsualiza el informe antes de exportarlo.',
  },
  de: {
    profileA: 'Profil A',
    profileB: 'Profil B',
    compareButton: 'Profile vergleichen',
    working: 'Wird bearbeitet…',
    inBoth: 'In beiden Profilen',
    onlyA: 'Nur in A',
    onlyB: 'Nur in B',
    emptyGroup: 'Keine Einstellungen in dieser Gruppe.',
    needTwo: 'Speichern Sie mindestens zwei Profile, um sie zu vergleichen.',
    includeComparison: 'Diesen Vergleich in den Bericht aufnehmen',
    previewButton: 'Berichtsvorschau',
    exportMarkdown: 'Markdown exportieren',
    reportSaved: 'Bericht gespeichert.',
    hidePreview: 'Vorschau ausblenden',
    unrecognized: 'Nicht erkannte Einstellungen wurden ausgelassen',
    privacyNote:
      'Der Bericht lässt Kontodaten, Profilnamen und ursprüngliche Registrierungswerte weg. Sehen Sie ihn sich vor dem Teilen an.',
    englishOnly: 'Berichte werden auf Englisch verfasst.',
    choosePlaceholder: 'Gespeichertes Profil wählen',
    previewFirst: 'Zeigen Sie vor dem Export die Berichtsvorschau an.',
  },
  pt: {
    profileA: 'Perfil A',
    profileB: 'Perfil B',
    compareButton: 'Comparar perfis',
    working: 'Processando…',
    inBoth: 'Em ambos os perfis',
    onlyA: 'Apenas em A',
    onlyB: 'Apenas em B',
    emptyGroup: 'Nenhuma configuração neste grupo.',
    needTwo: 'Salve pelo menos dois perfis para compará-los.',
    includeComparison: 'Incluir esta comparação no relatório',
    previewButton: 'Visualizar relatório',
    exportMarkdown: 'Exportar Markdown',
    reportSaved: 'Relatório salvo.',
    hidePreview: 'Ocultar visualização',
    unrecognized: 'Configurações não reconhecidas foram excluídas',
    privacyNote:
      'O relatório omite os dados da conta, os nomes dos perfis e os valores originais do registro. Visualize-o antes de compartilhar.',
    englishOnly: 'Os relatórios são escritos em inglês.',
    choosePlaceholder: 'Escolha um perfil salvo',
    previewFirst: 'Visualize o relatório antes de exportar.',
  },
};

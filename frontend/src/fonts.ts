// The seven subsets of the variable face "Inter Variable", shared by both pages.
import '@fontsource-variable/inter';

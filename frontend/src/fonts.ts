// The subsets of the variable face "Inter Variable" that the pages need, shared by both pages.
import './fonts.css';

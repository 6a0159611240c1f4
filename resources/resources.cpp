namespace resources {
}
